/*
 * Computes the game's sound effects and two music loops as samples, with no audio files. A clip
 * function makes a Buffer of fixed length, mixes notes and filtered noise into it by addition, and
 * passes it to Finish, which scales it to a peak and hands the samples over. Amplitudes inside a
 * clip therefore matter only relative to one another. Randomness comes from fixed seeds, so a clip
 * is the same on each run at a given sample rate. Music sets `wrap` before adding its first note,
 * because both the mixing and the finish depend on it.
 */
#include "widgets/GameClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Audio.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Note 69 is 440 Hz and twelve steps double the pitch: 81 gives 880 Hz and 60 about 261.6 Hz.
double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct Buffer {
    int rate;
    std::vector<float> s;
    bool wrap = false;  // music: a tail past the end is heard at the start of the next loop
    // The samples start at zero, which Add relies on since it sums into them. Half a second at a
    // rate of 44100 is 22050 samples.
    Buffer(int r, double seconds) : rate(r), s(static_cast<std::size_t>(seconds * r)) {}
    void Add(std::size_t i, double v) {
        if (i >= s.size()) {
            // A one-shot drops what runs past its end. The empty check also keeps the modulo below
            // from dividing by zero.
            if (!wrap || s.empty()) return;
            // In a loop of 1000 samples, index 1200 lands on 200.
            i %= s.size();
        }
        s[i] += static_cast<float>(v);
    }
};

// A raised-cosine attack, an exponential decay and a raised-cosine release, so every
// note starts and ends at zero: no clicks.
double Envelope(double t, double dur, double attack, double decay, double release) {
    // Silence outside the note, which also bounds t for the release below.
    if (t < 0 || t >= dur) return 0;
    // Halfway through the attack the gain is 0.5. An attack of zero skips the cosine, and with it
    // a division by zero.
    const double a = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    // The decay starts once the attack is over and is a rate per second: 3 leaves about 5% after
    // one second.
    const double d = std::exp(-decay * std::max(0.0, t - attack));
    const double tail = dur - release;
    // Falls from 1 at `tail` to 0 at `dur`. A zero release puts the tail at the note's end, which
    // t cannot pass, so nothing is divided by it.
    const double r = t > tail ? 0.5 + 0.5 * std::cos(kPi * (t - tail) / release) : 1.0;
    return a * d * r;
}

struct Note {
    // Times are in seconds and pitches in Hz. The clips fill this struct with designated
    // initialisers, which must follow the declaration order, so moving a field breaks them.
    double start = 0, dur = 0.2;
    double f0 = 440, f1 = 0;  // f1: the pitch glided to (0: none)
    double amp = 1;
    std::vector<double> partials{1};  // amplitude of each partial
    // A partial without an entry here falls back to its harmonic number, so a list shorter than
    // `partials` is allowed.
    std::vector<double> ratios;       // frequency ratio of each partial (empty: harmonic)
    double attack = 0.005, decay = 3, release = 0.03;
    double vibratoHz = 0, vibratoDepth = 0;
    double brightDecay = 0;  // the upper partials fade faster, as a struck string does
};

// Mixes one note into the buffer, one sample at a time. Steady notes take the cheap rotating-pair
// path; a glide or vibrato needs its pitch worked out again for each sample and sums its phase
// instead. Both paths share the envelope and the fade of the upper partials.
void AddNote(Buffer& b, const Note& n) {
    const std::size_t first = static_cast<std::size_t>(n.start * b.rate);
    const std::size_t count = static_cast<std::size_t>(n.dur * b.rate);
    std::vector<double> phase(n.partials.size(), 0.0);
    // Each partial's own fade, stepped by a factor a sample rather than an exp() each.
    std::vector<double> fade(n.partials.size(), 1.0), fadeStep(n.partials.size());
    // The first partial has k = 0 and a factor of 1, so it does not fade here. With brightDecay 6,
    // after 0.1 s the second is at about 0.55 and the third at about 0.30.
    for (std::size_t k = 0; k < fadeStep.size(); ++k)
        fadeStep[k] = std::exp(-n.brightDecay * static_cast<double>(k) / b.rate);
    // Partials at or above 45% of the sample rate are left out, since past half of it they would
    // fold back as false lower tones. At 44100 the limit is 19845 Hz.
    const double nyquistGuard = b.rate * 0.45;
    // A steady pitch turns each partial as a rotating pair (no sin() a sample), which is
    // most of the music's notes.
    const bool steady = n.f1 <= 0 && n.vibratoDepth <= 0;
    // The pair (1, 0) is angle zero, so the sine part starts from silence.
    std::vector<double> re(n.partials.size(), 1.0), im(n.partials.size(), 0.0);
    std::vector<double> turnRe(n.partials.size()), turnIm(n.partials.size());
    for (std::size_t k = 0; k < n.partials.size(); ++k) {
        const double ratio = k < n.ratios.size() ? n.ratios[k] : static_cast<double>(k + 1);
        // The angle turned in one sample: 440 Hz at a rate of 44100 is about 0.063 radians.
        const double w = 2 * kPi * n.f0 * ratio / b.rate;
        turnRe[k] = std::cos(w);
        turnIm[k] = std::sin(w);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / b.rate;
        const double env = Envelope(t, n.dur, n.attack, n.decay, n.release);
        if (steady) {
            double sum = 0;
            for (std::size_t k = 0; k < n.partials.size(); ++k) {
                fade[k] *= fadeStep[k];
                // Held in a temporary because the next line still needs the old `re`.
                const double r = re[k] * turnRe[k] - im[k] * turnIm[k];
                im[k] = re[k] * turnIm[k] + im[k] * turnRe[k];
                re[k] = r;
                const double ratio = k < n.ratios.size() ? n.ratios[k] : static_cast<double>(k + 1);
                if (n.f0 * ratio >= nyquistGuard || n.partials[k] == 0) continue;
                sum += n.partials[k] * im[k] * fade[k];
            }
            // Rounding would slowly grow or shrink the pairs: pulled back to one now and then.
            if (i % 1024 == 1023) {
                for (std::size_t k = 0; k < re.size(); ++k) {
                    const double len = std::sqrt(re[k] * re[k] + im[k] * im[k]);
                    re[k] /= len;
                    im[k] /= len;
                }
            }
            b.Add(first + i, n.amp * env * sum);
            continue;
        }
        // The glide is geometric, so equal times cover equal musical intervals: from 220 to 880 Hz
        // the halfway pitch is 440, not 550.
        double f = n.f1 > 0 ? n.f0 * std::pow(n.f1 / n.f0, t / n.dur) : n.f0;
        // The depth is a fraction of the pitch: 0.01 sways it by 1% either way.
        if (n.vibratoDepth > 0) f *= 1 + n.vibratoDepth * std::sin(2 * kPi * n.vibratoHz * t);
        double sum = 0;
        for (std::size_t k = 0; k < n.partials.size(); ++k) {
            const double ratio = k < n.ratios.size() ? n.ratios[k] : static_cast<double>(k + 1);
            const double fk = f * ratio;
            // Stepped before the skip below, so a partial that glides back under the limit has
            // faded as much as if it had been heard throughout.
            fade[k] *= fadeStep[k];
            if (fk >= nyquistGuard || n.partials[k] == 0) continue;
            // The phase is summed from step to step. Taking it as pitch times t would make the
            // wave jump as the pitch changes.
            phase[k] += 2 * kPi * fk / b.rate;
            sum += n.partials[k] * std::sin(phase[k]) * fade[k];
        }
        b.Add(first + i, n.amp * env * sum);
    }
}

// The synth's own noise: fixed seeds keep every clip the same on every run, and the
// engine's generator (which the battle draws from) is left untouched.
class Noise {
public:
    // A zero state would stay zero through the shifts and give a constant, so seed 0 becomes 1.
    explicit Noise(std::uint32_t seed) : _state(seed ? seed : 1) {}
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        // The state is never 0 and stays below 2^32, so the result lies strictly between -1 and 1.
        return static_cast<double>(_state) / 2147483648.0 - 1.0;
    }
    // Maps the generator's -1 to 1 onto lo to hi; a draw of 0 gives the midpoint.
    double Between(double lo, double hi) { return lo + (hi - lo) * (Next() * 0.5 + 0.5); }

private:
    std::uint32_t _state;
};

struct NoiseBurst {
    // As with Note, the clips name these fields in declaration order, and the order has to stay.
    double start = 0, dur = 0.2, amp = 0.5;
    double attack = 0.003, decay = 10, release = 0.02;
    double lowFrom = 8000, lowTo = 0;  // low-pass cutoff, swept (lowTo 0: fixed)
    double high = 0;                   // high-pass cutoff (0: none)
    std::uint32_t seed = 1;
};

void AddNoise(Buffer& b, const NoiseBurst& n) {
    // The generator starts afresh from the burst's seed, so two bursts with the same seed get the
    // same raw noise.
    Noise noise(n.seed);
    const std::size_t first = static_cast<std::size_t>(n.start * b.rate);
    const std::size_t count = static_cast<std::size_t>(n.dur * b.rate);
    double low = 0, low2 = 0, highLow = 0;
    // One-pole smoothing factor for the high-pass cutoff, fixed for the whole burst.
    const double hiCoef = n.high > 0 ? 1 - std::exp(-2 * kPi * n.high / b.rate) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / b.rate;
        // The sweep is geometric like a note's glide: from 4000 to 250 Hz it passes 1000 Hz at the
        // halfway point.
        const double cutoff =
            n.lowTo > 0 ? n.lowFrom * std::pow(n.lowTo / n.lowFrom, t / n.dur) : n.lowFrom;
        // This form stays between 0 and 1 for a positive cutoff, so the filter cannot run away. A
        // cutoff of 8000 Hz at a rate of 44100 gives about 0.68.
        const double coef = 1 - std::exp(-2 * kPi * cutoff / b.rate);
        // Two poles: a gentler top than one, without the fizz of raw noise.
        low += coef * (noise.Next() - low);
        low2 += coef * (low - low2);
        double v = low2;
        if (n.high > 0) {
            // Follows the slow part of the signal; taking that away leaves what lies above the
            // high-pass cutoff.
            highLow += hiCoef * (v - highLow);
            v -= highLow;
        }
        b.Add(first + i, n.amp * Envelope(t, n.dur, n.attack, n.decay, n.release) * v);
    }
}

// Scales to the peak and, for one-shots, fades the first and last milliseconds.
std::vector<float> Finish(Buffer& b, double peak) {
    float top = 0;
    for (float v : b.s) top = std::max(top, std::fabs(v));
    // A silent buffer has no peak to scale by and stays as it is.
    if (top > 0) {
        // A mix that peaks at 1.4 with a target of 0.7 is halved; a quiet one is raised in the
        // same way.
        const float k = static_cast<float>(peak / top);
        for (float& v : b.s) v *= k;
    }
    // A loop is left unfaded, as its end runs straight into its start and a fade would be heard as
    // a dip on each repeat.
    if (!b.wrap) {
        // At a rate of 44100 this is 147 samples, about 3.3 ms. The cap at half the length keeps
        // the two fades of a very short clip from overlapping.
        const std::size_t fade = std::min(b.s.size() / 2, static_cast<std::size_t>(b.rate / 300));
        for (std::size_t i = 0; i < fade; ++i) {
            const float g = static_cast<float>(i) / static_cast<float>(fade);
            b.s[i] *= g;
            b.s[b.s.size() - 1 - i] *= g;
        }
    }
    // The explicit move is needed because `s` is a member reached through a reference and would
    // otherwise be copied. The buffer is spent afterwards.
    return std::move(b.s);
}

const std::vector<double> kBrass{1, 0.6, 0.45, 0.3, 0.2, 0.12};
// Index k is harmonic k + 1, so the zeros silence the even harmonics; the odd ones fall off
// roughly as one over the square of their number.
const std::vector<double> kTriangle{1, 0, 0.11, 0, 0.04};
// Odd harmonics again, but falling as one over their number, which sounds harder than the
// triangle.
const std::vector<double> kSquare{1, 0, 0.33, 0, 0.2, 0, 0.14};
const std::vector<double> kSaw{1, 0.5, 0.33, 0.25, 0.2};
const std::vector<double> kPluck{1, 0.5, 0.25, 0.12};
const std::vector<double> kBell{1, 0.6, 0.4, 0.25};
// Pairs by index with kBell, so the two need the same length. Ratios that are not whole numbers
// give the metallic ring.
const std::vector<double> kBellRatios{1, 2.76, 5.40, 8.93};

// A fast fall from 1400 to 900 Hz, with a 20 ms tick of noise above 2000 Hz marking the contact.
std::vector<float> ButtonTap(int rate) {
    Buffer b(rate, 0.09);
    AddNote(b, {.dur = 0.07,
                .f0 = 1400,
                .f1 = 900,
                .partials = {1, 0.3},
                .attack = 0.001,
                .decay = 60,
                .release = 0.01});
    AddNoise(b, {.dur = 0.02,
                 .amp = 0.3,
                 .attack = 0.001,
                 .decay = 200,
                 .release = 0.005,
                 .high = 2000,
                 .seed = 11});
    return Finish(b, 0.7);
}

// Lower and longer than the button tap. The second note is a plain sine with no glide, so it takes
// the steady path.
std::vector<float> ClickUI(int rate) {
    Buffer b(rate, 0.13);
    AddNote(b, {.dur = 0.11,
                .f0 = 900,
                .f1 = 600,
                .partials = {1, 0.4, 0.1},
                .attack = 0.002,
                .decay = 30,
                .release = 0.02});
    AddNote(b,
            {.dur = 0.05, .f0 = 1800, .amp = 0.25, .attack = 0.001, .decay = 70, .release = 0.01});
    return Finish(b, 0.7);
}

// Two notes a fourth apart, the second 0.07 s later and over at 0.41 s, just inside the 0.42 s
// buffer.
std::vector<float> ShowDialog(int rate) {
    Buffer b(rate, 0.42);
    for (auto [at, note] : {std::pair{0.0, 76}, std::pair{0.07, 81}})
        AddNote(b, {.start = at,
                    .dur = 0.34,
                    .f0 = Midi(note),
                    .amp = 0.8,
                    .partials = {1, 0.5, 0.2},
                    .attack = 0.004,
                    .decay = 10,
                    .release = 0.05,
                    .brightDecay = 6});
    // The slow attack and rising cutoff make the noise swell like a breath instead of striking.
    AddNoise(b, {.dur = 0.22,
                 .amp = 0.15,
                 .attack = 0.12,
                 .decay = 4,
                 .release = 0.08,
                 .lowFrom = 900,
                 .lowTo = 3000,
                 .seed = 5});
    return Finish(b, 0.6);
}

// A rising major triad leads to its octave. The run's notes last 0.16 s but start 0.14 s apart, so
// they overlap by 20 ms without a gap.
std::vector<float> Victory(int rate) {
    Buffer b(rate, 1.8);
    const int run[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        AddNote(b, {.start = 0.14 * i,
                    .dur = 0.16,
                    .f0 = Midi(run[i]),
                    .amp = 0.7,
                    .partials = kBrass,
                    .attack = 0.015,
                    .decay = 3,
                    .release = 0.04,
                    .brightDecay = 1});
    // Enters at 0.42 s, the fourth step of the run's 0.14 s spacing. Its vibrato sends it down the
    // per-sample pitch path.
    AddNote(b, {.start = 0.42,
                .dur = 1.3,
                .f0 = Midi(84),
                .amp = 0.8,
                .partials = kBrass,
                .attack = 0.02,
                .decay = 1.2,
                .release = 0.3,
                .vibratoHz = 5,
                .vibratoDepth = 0.004,
                .brightDecay = 0.8});
    // The same triad an octave below the run, held under the top note; both end at 1.72 s, inside
    // the 1.8 s buffer.
    for (int note : {60, 64, 67})
        AddNote(b, {.start = 0.42,
                    .dur = 1.3,
                    .f0 = Midi(note),
                    .amp = 0.35,
                    .partials = kBrass,
                    .attack = 0.03,
                    .decay = 1.5,
                    .release = 0.3,
                    .brightDecay = 1.2});
    // A quiet hiss, roughly 5000 to 9000 Hz, marks the arrival of the chord.
    AddNoise(b, {.start = 0.42,
                 .dur = 0.6,
                 .amp = 0.08,
                 .attack = 0.005,
                 .decay = 6,
                 .release = 0.1,
                 .lowFrom = 9000,
                 .high = 5000,
                 .seed = 21});
    return Finish(b, 0.8);
}

// Three notes fall by semitones and the fourth carries the line one further, held with a wide
// vibrato.
std::vector<float> Fail(int rate) {
    Buffer b(rate, 1.8);
    const int fall[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i)
        AddNote(b, {.start = 0.3 * i,
                    .dur = 0.32,
                    .f0 = Midi(fall[i]),
                    .amp = 0.7,
                    .partials = kTriangle,
                    .attack = 0.02,
                    .decay = 1.5,
                    .release = 0.06});
    AddNote(b, {.start = 0.9,
                .dur = 0.85,
                .f0 = Midi(64),
                .amp = 0.75,
                .partials = kTriangle,
                .attack = 0.02,
                .decay = 1.2,
                .release = 0.3,
                .vibratoHz = 5,
                .vibratoDepth = 0.01});
    // An octave below the held note and without vibrato, so the pitch above sways against a steady
    // one.
    AddNote(b, {.start = 0.9,
                .dur = 0.85,
                .f0 = Midi(52),
                .amp = 0.35,
                .partials = {1, 0.3},
                .attack = 0.03,
                .decay = 1.5,
                .release = 0.3});
    return Finish(b, 0.7);
}

// Two notes a fourth apart. The second starts at 0.08 s, just as the first begins its 10 ms
// release, so one passes into the other without a gap.
std::vector<float> Coin(int rate) {
    Buffer b(rate, 0.5);
    AddNote(b, {.dur = 0.09,
                .f0 = Midi(83),
                .amp = 0.6,
                .partials = kSquare,
                .attack = 0.002,
                .decay = 2,
                .release = 0.01});
    AddNote(b, {.start = 0.08,
                .dur = 0.4,
                .f0 = Midi(88),
                .amp = 0.6,
                .partials = kSquare,
                .attack = 0.002,
                .decay = 7,
                .release = 0.05,
                .brightDecay = 3});
    return Finish(b, 0.6);
}

// Two sweeps climb together. Scaling both ends of the glide by 1.5 keeps them a fifth apart all
// the way, and dividing the amplitude by the ratio makes the upper one quieter.
std::vector<float> FrozenFire(int rate) {
    Buffer b(rate, 0.65);
    for (double ratio : {1.0, 1.5})
        AddNote(b, {.dur = 0.6,
                    .f0 = 1200 * ratio,
                    .f1 = 3200 * ratio,
                    .amp = 0.5 / ratio,
                    .partials = {1, 0.2},
                    .attack = 0.05,
                    .decay = 2,
                    .release = 0.12,
                    .vibratoHz = 12,
                    .vibratoDepth = 0.01});
    AddNoise(b, {.dur = 0.6,
                 .amp = 0.25,
                 .attack = 0.1,
                 .decay = 2,
                 .release = 0.15,
                 .lowFrom = 7000,
                 .high = 3000,
                 .seed = 31});
    return Finish(b, 0.6);
}

// Two bell tones under a burst of bright noise, then a scatter of tiny high notes. The bell ratios
// place the second partial of the 880 Hz tone near 2429 Hz, off the harmonic series.
std::vector<float> FrozenHit(int rate) {
    Buffer b(rate, 0.95);
    for (auto [base, amp] : {std::pair{880.0, 0.7}, std::pair{1175.0, 0.45}})
        AddNote(b, {.dur = 0.9,
                    .f0 = base,
                    .amp = amp,
                    .partials = kBell,
                    .ratios = kBellRatios,
                    .attack = 0.002,
                    .decay = 5,
                    .release = 0.1,
                    .brightDecay = 3});
    AddNoise(b, {.dur = 0.08,
                 .amp = 0.6,
                 .attack = 0.001,
                 .decay = 40,
                 .release = 0.02,
                 .lowFrom = 12000,
                 .high = 2500,
                 .seed = 41});
    // Braced initialisers are evaluated in order, so each note draws its start and then its pitch.
    // Adding or moving a draw changes the notes after it.
    Noise pick(43);
    for (int i = 0; i < 7; ++i)
        AddNote(b, {.start = pick.Between(0.02, 0.3),
                    .dur = 0.12,
                    .f0 = pick.Between(2200, 5000),
                    .amp = 0.2,
                    .attack = 0.001,
                    .decay = 35,
                    .release = 0.02});
    return Finish(b, 0.75);
}

// A falling whistle that passes 1000 Hz at halfway. The weak decay keeps it near full strength
// until the release, while dull noise swells beneath it.
std::vector<float> BombFire(int rate) {
    Buffer b(rate, 0.95);
    AddNote(b, {.dur = 0.9,
                .f0 = 2000,
                .f1 = 500,
                .amp = 0.4,
                .partials = {1, 0.1},
                .attack = 0.05,
                .decay = 0.5,
                .release = 0.12});
    AddNoise(b, {.dur = 0.9,
                 .amp = 0.3,
                 .attack = 0.2,
                 .decay = 0.5,
                 .release = 0.15,
                 .lowFrom = 1500,
                 .seed = 51});
    return Finish(b, 0.6);
}

std::vector<float> BombHit(int rate) {
    Buffer b(rate, 1.4);
    // The thump: a glide down to 38 Hz that is over after 0.7 s.
    AddNote(b, {.dur = 0.7,
                .f0 = 110,
                .f1 = 38,
                .partials = {1, 0.3},
                .attack = 0.003,
                .decay = 5,
                .release = 0.1});
    // The blast darkens as its cutoff sweeps down, and outlasts the thump by 0.65 s.
    AddNoise(b, {.dur = 1.35,
                 .amp = 0.9,
                 .attack = 0.003,
                 .decay = 3.5,
                 .release = 0.3,
                 .lowFrom = 4000,
                 .lowTo = 250,
                 .seed = 61});
    return Finish(b, 0.9);
}

// Three voices at the root, fifth and octave rise two octaves together, the lowest from 220 to 880
// Hz.
std::vector<float> Intensify(int rate) {
    Buffer b(rate, 1.0);
    for (auto [ratio, amp] : {std::pair{1.0, 0.5}, std::pair{1.5, 0.35}, std::pair{2.0, 0.25}})
        AddNote(b, {.dur = 0.6,
                    .f0 = 220 * ratio,
                    .f1 = 880 * ratio,
                    .amp = amp,
                    .partials = kSaw,
                    .attack = 0.05,
                    .decay = 1.5,
                    .release = 0.1,
                    .vibratoHz = 9,
                    .vibratoDepth = 0.006});
    // Rings at 1760 Hz, the pitch the top voice is reaching, and starts 0.05 s before that glide
    // ends so that the two join.
    AddNote(b, {.start = 0.55,
                .dur = 0.42,
                .f0 = 1760,
                .amp = 0.4,
                .partials = {1, 0.3},
                .attack = 0.002,
                .decay = 8,
                .release = 0.05});
    return Finish(b, 0.7);
}

// A falling zap, a spray of crackles and a low rumble that carries on after them.
std::vector<float> Lightning(int rate) {
    Buffer b(rate, 0.95);
    AddNote(b, {.dur = 0.15,
                .f0 = 3000,
                .f1 = 200,
                .amp = 0.3,
                .attack = 0.001,
                .decay = 20,
                .release = 0.02});
    Noise pick(71);
    for (int i = 0; i < 24; ++i) {
        // Kept in a variable because the loudness depends on it too. Crackles fade with their
        // start time, from 0.35 at zero to about 0.08 at 0.35 s; dividing by 0.45 keeps the
        // amplitude above zero.
        const double at = pick.Between(0, 0.35);
        AddNoise(b, {.start = at,
                     .dur = pick.Between(0.005, 0.015),
                     .amp = 0.35 * (1 - at / 0.45),
                     .attack = 0.0008,
                     .decay = 80,
                     .release = 0.002,
                     .lowFrom = 4000,
                     .high = 1500,
                     .seed = 100u + static_cast<std::uint32_t>(i)});
    }
    // The 220 Hz cutoff leaves just the bottom of the noise, heard as distant thunder.
    AddNoise(b, {.dur = 0.9,
                 .amp = 0.7,
                 .attack = 0.01,
                 .decay = 3,
                 .release = 0.2,
                 .lowFrom = 220,
                 .seed = 73});
    return Finish(b, 0.8);
}

// Four rising notes of a major chord, 0.09 s apart. They last 0.5 s each, so they pile up into the
// full chord; the last ends at 0.77 s.
std::vector<float> PlayerLevelUp(int rate) {
    Buffer b(rate, 0.85);
    const int up[] = {79, 83, 86, 91};
    for (int i = 0; i < 4; ++i)
        AddNote(b, {.start = 0.09 * i,
                    .dur = 0.5,
                    .f0 = Midi(up[i]),
                    .amp = 0.5,
                    .partials = {1, 0.4, 0.15},
                    .attack = 0.002,
                    .decay = 6,
                    .release = 0.08,
                    .brightDecay = 4});
    return Finish(b, 0.7);
}

// A loop of bars of four beats over chords given as three MIDI notes each.
struct Song {
    double bpm;
    // The themes index notes 0 to 2 and take the first as the bass, so a chord needs at least
    // three notes, lowest first.
    std::vector<std::vector<int>> chords;  // one a bar
};

// Eight bars at 90 beats a minute, about 21.3 s, built from a soft pad, a bass and a broken chord.
std::vector<float> LoadingTheme(int rate) {
    const Song song{90,
                    {{60, 64, 67},
                     {57, 60, 64},
                     {53, 57, 60},
                     {55, 59, 62},
                     {60, 64, 67},
                     {57, 60, 64},
                     {62, 65, 69},
                     {55, 59, 62}}};
    const double beat = 60.0 / song.bpm, bar = 4 * beat;
    Buffer b(rate, bar * static_cast<double>(song.chords.size()));
    // Set before any note is added: the last bar's pad runs half a second past the end and has to
    // sound under the first bar.
    b.wrap = true;
    for (std::size_t i = 0; i < song.chords.size(); ++i) {
        const double at = bar * static_cast<double>(i);
        // With the 1.003 detune below, the doubled middle C beats a little under once a second.
        const auto& chord = song.chords[i];
        // The pad: each chord note doubled a hair sharp for a slow chorus.
        for (int note : chord)
            for (double detune : {1.0, 1.003})
                AddNote(b, {.start = at,
                            .dur = bar + 0.5,
                            .f0 = Midi(note) * detune,
                            .amp = 0.12,
                            .partials = {1, 0.35, 0.15, 0.08},
                            .attack = 0.45,
                            .decay = 0.15,
                            .release = 0.6});
        // Two bass notes a bar, two beats each, two octaves below the chord's first note: 60
        // becomes 36.
        for (int half = 0; half < 2; ++half)
            AddNote(b, {.start = at + half * 2 * beat,
                        .dur = 2 * beat,
                        .f0 = Midi(chord[0] - 24),
                        .amp = 0.3,
                        .partials = {1, 0.25},
                        .attack = 0.01,
                        .decay = 1.2,
                        .release = 0.2});
        // Positions in the chord, one per half beat, so eight fill the bar. The notes last 0.9 of
        // a beat and ring into the next.
        const int arp[] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int step = 0; step < 8; ++step)
            AddNote(b, {.start = at + step * beat / 2,
                        .dur = beat * 0.9,
                        .f0 = Midi(chord[static_cast<std::size_t>(arp[step])] + 12),
                        .amp = 0.14,
                        .partials = kPluck,
                        .attack = 0.003,
                        .decay = 5,
                        .release = 0.05,
                        .brightDecay = 5});
    }
    // A lower peak than the one-shots, which are finished at 0.6 or more.
    return Finish(b, 0.35);
}

// Eight bars at 120 beats a minute: a beat is 0.5 s, a bar 2 s and the loop 16 s.
std::vector<float> BattleTheme(int rate) {
    const Song song{120,
                    {{57, 60, 64},
                     {53, 57, 60},
                     {60, 64, 67},
                     {55, 59, 62},
                     {57, 60, 64},
                     {53, 57, 60},
                     {55, 59, 62},
                     {52, 56, 59}}};
    const double beat = 60.0 / song.bpm, bar = 4 * beat;
    Buffer b(rate, bar * static_cast<double>(song.chords.size()));
    b.wrap = true;
    // Raised before each noise burst so that no two share a seed and sound identical. Six bursts a
    // bar over eight bars use 201 to 248.
    std::uint32_t seed = 200;
    for (std::size_t i = 0; i < song.chords.size(); ++i) {
        const double at = bar * static_cast<double>(i);
        const auto& chord = song.chords[i];
        for (int note : chord)
            AddNote(b, {.start = at,
                        .dur = bar + 0.2,
                        .f0 = Midi(note),
                        .amp = 0.08,
                        .partials = {1, 0.3, 0.12},
                        .attack = 0.2,
                        .decay = 0.3,
                        .release = 0.3});
        // Driving eighth-note bass, the octave jumping on the off-beats.
        for (int step = 0; step < 8; ++step)
            AddNote(b, {.start = at + step * beat / 2,
                        .dur = beat / 2 * 0.9,
                        .f0 = Midi(chord[0] - 24 + (step % 2 ? 12 : 0)),
                        .amp = 0.32,
                        .partials = {1, 0.5, 0.2},
                        .attack = 0.004,
                        .decay = 6,
                        .release = 0.03,
                        .brightDecay = 8});
        // These notes last 0.45 of a beat against a half-beat step, so they stay apart, unlike the
        // loading theme's.
        const int arp[] = {0, 1, 2, 1, 2, 1, 0, 2};
        for (int step = 0; step < 8; ++step)
            AddNote(b, {.start = at + step * beat / 2,
                        .dur = beat * 0.45,
                        .f0 = Midi(chord[static_cast<std::size_t>(arp[step])] + 12),
                        .amp = 0.12,
                        .partials = kPluck,
                        .attack = 0.002,
                        .decay = 9,
                        .release = 0.03,
                        .brightDecay = 6});
        for (int q = 0; q < 4; ++q) {
            const double t = at + q * beat;
            // Beats one and three get a drum whose pitch drops from 120 to 45 Hz; two and four get
            // a short tone with noise over it.
            if (q % 2 == 0) {
                AddNote(b, {.start = t,
                            .dur = 0.25,
                            .f0 = 120,
                            .f1 = 45,
                            .amp = 0.55,
                            .attack = 0.002,
                            .decay = 14,
                            .release = 0.03});
            } else {
                AddNote(b, {.start = t,
                            .dur = 0.15,
                            .f0 = 190,
                            .amp = 0.15,
                            .attack = 0.001,
                            .decay = 25,
                            .release = 0.02});
                AddNoise(b, {.start = t,
                             .dur = 0.16,
                             .amp = 0.25,
                             .attack = 0.001,
                             .decay = 22,
                             .release = 0.02,
                             .lowFrom = 5000,
                             .high = 400,
                             .seed = ++seed});
            }
            // Falls between the beats, 0.25 s after each one, as a short hiss above about 7000 Hz.
            AddNoise(b, {.start = t + beat / 2,
                         .dur = 0.05,
                         .amp = 0.12,
                         .attack = 0.001,
                         .decay = 70,
                         .release = 0.01,
                         .lowFrom = 12000,
                         .high = 7000,
                         .seed = ++seed});
        }
    }
    return Finish(b, 0.35);
}

}  // namespace

// Hands over the synth functions themselves, which take a sample rate and return the samples. The
// `::` picks the function in this file, as the plain name means the clip's name in GameClips. A
// new clip needs a line here to be registered.
void GameClips::Register(engine::Audio& audio) {
    audio.RegisterClip(ShowDialog, ::ShowDialog);
    audio.RegisterClip(ButtonTap, ::ButtonTap);
    audio.RegisterClip(ClickUI, ::ClickUI);
    audio.RegisterClip(Victory, ::Victory);
    audio.RegisterClip(Fail, ::Fail);
    audio.RegisterClip(Coin, ::Coin);
    audio.RegisterClip(FrozenFire, ::FrozenFire);
    audio.RegisterClip(FrozenHit, ::FrozenHit);
    audio.RegisterClip(BombFire, ::BombFire);
    audio.RegisterClip(BombHit, ::BombHit);
    audio.RegisterClip(Intensify, ::Intensify);
    audio.RegisterClip(Lightning, ::Lightning);
    audio.RegisterClip(PlayerLevelUp, ::PlayerLevelUp);
    audio.RegisterClip(LoadingTheme, ::LoadingTheme);
    audio.RegisterClip(BattleTheme, ::BattleTheme);
}
