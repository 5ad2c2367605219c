/*
 * Carries sound from an AudioSource to whichever output the engine's Audio holds, and can log it
 * on the way. A source starts its clip through the output and keeps the returned voice id, with 0
 * meaning none, for later stop, mute and volume calls. AudioLog wraps a real output and haptics,
 * forwarding each call and writing a JSON line for those it reports. Audio keeps the clips by
 * name, and a clip makes its samples when first asked for them.
 */
#include "engine/Audio.h"

#include <cstdio>

#include "engine/Engine.h"

namespace engine {

// One rate is kept at a time: asking for 44100, then 48000, then 44100 runs the maker three times.
// A change of rate also replaces what an earlier returned reference shows.
const std::vector<float>& AudioClip::Samples(int sampleRate) const {
    if (_madeRate != sampleRate) {
        _samples = _maker ? _maker(sampleRate) : std::vector<float>{};
        _madeRate = sampleRate;
    }
    return _samples;
}

const char* ToString(HapticImpact impact) {
    switch (impact) {
        case HapticImpact::Light:
            return "light";
        case HapticImpact::Medium:
            return "medium";
        case HapticImpact::Heavy:
            return "heavy";
    }
    return "light";
}

namespace {
// Clip and track names are ours, but a quote or backslash must not break a line.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}
}  // namespace

void AudioLog::Line(const std::string& key, const std::string& value, const char* extra) {
    Engine* eng = Engine::TryGet();
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", eng ? eng->time().time() : 0.0);
    _out << "{\"time\":" << time << ",\"" << key << "\":" << Quoted(value);
    if (extra) _out << ",\"action\":\"" << extra << '"';
    _out << "}\n";
    _out.flush();
}

VoiceId AudioLog::Play(const AudioClip& clip, AudioChannel channel, float volume, bool loop,
                       bool audible) {
    // The output goes first because its voice id is the key under which a track name is
    // remembered; effects are not remembered, so stopping one writes no line.
    const VoiceId voice = _output.Play(clip, channel, volume, loop, audible);
    if (channel == AudioChannel::Music) {
        _music[voice] = clip.name();
        Line("music", clip.name(), audible ? "play" : "play muted");
    } else {
        Line("sound", clip.name());
    }
    return voice;
}

void AudioLog::Stop(VoiceId voice) {
    _output.Stop(voice);
    auto it = _music.find(voice);
    if (it == _music.end()) return;
    Line("music", it->second, "stop");
    _music.erase(it);
}

void AudioLog::SetAudible(VoiceId voice, bool audible) {
    _output.SetAudible(voice, audible);
    auto it = _music.find(voice);
    if (it != _music.end()) Line("music", it->second, audible ? "unmute" : "mute");
}

void AudioLog::Pulse(HapticImpact impact) {
    _haptics.Pulse(impact);
    Line("haptic", ToString(impact));
}

Audio::Audio() = default;
Audio::~Audio() = default;

void Audio::RegisterClip(const std::string& name, AudioClip::Maker maker) {
    // Registering a name again swaps the map entry only; a source holding the earlier clip shares
    // ownership and keeps it alive.
    _clips[name] = std::make_shared<const AudioClip>(name, std::move(maker));
}

std::shared_ptr<const AudioClip> Audio::Clip(const std::string& name) const {
    auto it = _clips.find(name);
    return it == _clips.end() ? nullptr : it->second;
}

std::vector<std::string> Audio::ClipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : _clips) names.push_back(name);
    return names;
}

void AudioSource::Play() {
    Stop();
    if (!clip) return;
    // A disabled source still starts its voice, but muted, so OnEnable can make it heard partway
    // through.
    _voice = Engine::Get().audio().output().Play(*clip, channel, volume, loop, enabled());
}

void AudioSource::Stop() {
    if (!_voice) return;
    // OnDestroy also leads here, so a source that goes when there is no engine just forgets its
    // voice.
    if (Engine* eng = Engine::TryGet()) eng->audio().output().Stop(_voice);
    _voice = 0;
}

void AudioSource::SetVolume(float v) {
    // Clamped to 0..1, so 1.5 becomes 1; the value is kept even with no voice, for the next Play.
    volume = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (_voice) Engine::Get().audio().output().SetVolume(_voice, volume);
}

void AudioSource::OnEnable() {
    if (_voice) Engine::Get().audio().output().SetAudible(_voice, true);
}

void AudioSource::OnDisable() {
    if (_voice) Engine::Get().audio().output().SetAudible(_voice, false);
}

}  // namespace engine
