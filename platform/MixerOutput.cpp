/*
 * Plays engine sounds on SDL_mixer channels and short rumbles on a haptic device. Play turns a
 * clip into a cached 16-bit chunk, starts it on a free channel and returns an id, by which the
 * other calls find the channel again. An id counts only while two tables agree: _voices says which
 * channel it got, and _channelVoice says which voice took that channel last.
 */
#include "platform/MixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/LogSink.h"
#include "platform/AudioDevice.h"

namespace platform {

namespace {
// Enough for the music, the loop and a burst of effects from a busy battle.
constexpr int kMixerChannels = 24;
}  // namespace

MixerOutput::MixerOutput(const AudioDevice& device)
    : _frequency(device.Frequency()), _channels(std::max(1, device.Channels())) {
    const int channels = Mix_AllocateChannels(kMixerChannels);
    // Sized by what the mixer granted, not by what was asked, since channel numbers are checked
    // against this size. 0 marks a channel no voice has taken, as ids start at 1.
    _channelVoice.assign(static_cast<std::size_t>(std::max(0, channels)), 0);
}

MixerOutput::~MixerOutput() {
    // Playing channels read the chunks, so they are halted before the chunks are freed.
    Mix_HaltChannel(-1);
    for (auto& [clip, chunk] : _chunks)
        if (chunk.chunk) Mix_FreeChunk(chunk.chunk);
}

Mix_Chunk* MixerOutput::ChunkOf(const engine::AudioClip& clip) {
    auto it = _chunks.find(&clip);
    if (it != _chunks.end()) return it->second.chunk;
    // The entry is made before the samples are known, so an empty clip leaves a null chunk and
    // later calls return null at once.
    Chunk& c = _chunks[&clip];
    const std::vector<float>& mono = clip.Samples(_frequency);
    if (mono.empty()) return nullptr;
    c.frames.reserve(mono.size() * static_cast<std::size_t>(_channels));
    for (float v : mono) {
        // Clamping keeps a loud sample from wrapping round: 1.5 becomes 32767, and 0.5 becomes
        // 16384. The value is then repeated for each output channel, as interleaved frames need.
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
        for (int ch = 0; ch < _channels; ++ch) c.frames.push_back(s);
    }
    // The chunk points into our frames, which live as long as it does.
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.frames.data()),
                                static_cast<Uint32>(c.frames.size() * sizeof(std::int16_t)));
    return c.chunk;
}

const MixerOutput::Voice* MixerOutput::Live(engine::VoiceId voice) const {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return nullptr;
    const int ch = it->second.channel;
    if (ch < 0 || static_cast<std::size_t>(ch) >= _channelVoice.size()) return nullptr;
    // The mixer is not asked, so a voice that has ended still passes until another takes its
    // channel. If voice 3 and then voice 7 took channel 0, only 7 passes.
    return _channelVoice[static_cast<std::size_t>(ch)] == voice ? &it->second : nullptr;
}

// A silenced voice runs on at level 0 and keeps its own volume for later: 0.5 gives 64 of 128,
// then 0, then 64 again.
void MixerOutput::ApplyVolume(const Voice& v) const {
    Mix_Volume(v.channel, v.audible ? static_cast<int>(std::lround(v.volume * MIX_MAX_VOLUME)) : 0);
}

engine::VoiceId MixerOutput::Play(const engine::AudioClip& clip, engine::AudioChannel, float volume,
                                  bool loop, bool audible) {
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    // Voices whose channels have moved on are forgotten here, so the map stays small.
    for (auto it = _voices.begin(); it != _voices.end();) {
        it = Live(it->first) ? std::next(it) : _voices.erase(it);
    }
    // The level is set before the channel starts, so no sample plays at the last one's.
    const int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || static_cast<std::size_t>(ch) >= _channelVoice.size()) return 0;
    const Voice v{ch, std::clamp(volume, 0.f, 1.f), audible};
    ApplyVolume(v);
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) != ch) return 0;
    const engine::VoiceId id = ++_next;
    _channelVoice[static_cast<std::size_t>(ch)] = id;
    _voices[id] = v;
    return id;
}

void MixerOutput::Stop(engine::VoiceId voice) {
    if (const Voice* v = Live(voice)) Mix_HaltChannel(v->channel);
    _voices.erase(voice);
}

void MixerOutput::SetAudible(engine::VoiceId voice, bool audible) {
    auto it = _voices.find(voice);
    if (it == _voices.end() || !Live(voice)) return;
    it->second.audible = audible;
    ApplyVolume(it->second);
}

void MixerOutput::SetVolume(engine::VoiceId voice, float volume) {
    auto it = _voices.find(voice);
    if (it == _voices.end() || !Live(voice)) return;
    it->second.volume = std::clamp(volume, 0.f, 1.f);
    ApplyVolume(it->second);
}

std::unique_ptr<SdlHaptics> SdlHaptics::Open(engine::LogSink& log) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    if (SDL_NumHaptics() < 1) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        return nullptr;
    }
    // On success the object takes over both the handle and the subsystem, and its destructor
    // releases them in reverse order. A failure from here on undoes what was opened so far.
    SDL_Haptic* haptic = SDL_HapticOpen(0);
    if (!haptic || SDL_HapticRumbleSupported(haptic) != SDL_TRUE ||
        SDL_HapticRumbleInit(haptic) != 0) {
        if (haptic) SDL_HapticClose(haptic);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        return nullptr;
    }
    log.Write(engine::LogType::Log, std::string("Haptics: ") + SDL_HapticName(0));
    return std::unique_ptr<SdlHaptics>(new SdlHaptics(haptic));
}

SdlHaptics::~SdlHaptics() {
    SDL_HapticClose(_haptic);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

// Harder impacts are both stronger and longer, from 0.3 for 20 milliseconds to full strength for
// 70.
void SdlHaptics::Pulse(engine::HapticImpact impact) {
    switch (impact) {
        case engine::HapticImpact::Light:
            SDL_HapticRumblePlay(_haptic, 0.3f, 20);
            break;
        case engine::HapticImpact::Medium:
            SDL_HapticRumblePlay(_haptic, 0.6f, 40);
            break;
        case engine::HapticImpact::Heavy:
            SDL_HapticRumblePlay(_haptic, 1.f, 70);
            break;
    }
}

}  // namespace platform
