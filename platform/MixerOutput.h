#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;
struct _SDL_Haptic;

namespace engine {
class LogSink;
}

namespace platform {

class AudioDevice;

// The engine's sound played on the open SDL2_mixer device: each clip becomes a chunk
// once, each voice a mixer channel.
class MixerOutput final : public engine::AudioOutput {
public:
    explicit MixerOutput(const AudioDevice& device);
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    engine::VoiceId Play(const engine::AudioClip& clip, engine::AudioChannel channel, float volume,
                         bool loop, bool audible) override;
    void Stop(engine::VoiceId voice) override;
    void SetAudible(engine::VoiceId voice, bool audible) override;
    void SetVolume(engine::VoiceId voice, float volume) override;

private:
    struct Chunk {
        std::vector<std::int16_t> frames;
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        int channel = -1;
        float volume = 1;
        bool audible = true;
    };
    Mix_Chunk* ChunkOf(const engine::AudioClip& clip);
    // The channel still plays this voice (and not a later one on the same channel).
    const Voice* Live(engine::VoiceId voice) const;
    void ApplyVolume(const Voice& v) const;

    int _frequency;
    int _channels;
    std::map<const engine::AudioClip*, Chunk> _chunks;
    std::map<engine::VoiceId, Voice> _voices;
    std::vector<engine::VoiceId> _channelVoice;  // the voice each mixer channel last took
    engine::VoiceId _next = 0;
};

// The first haptic device SDL finds, rumbling for each pulse. None when the machine has
// none: the game then gives no pulses and says nothing.
class SdlHaptics final : public engine::Haptics {
public:
    static std::unique_ptr<SdlHaptics> Open(engine::LogSink& log);
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Pulse(engine::HapticImpact impact) override;

private:
    explicit SdlHaptics(_SDL_Haptic* haptic) : _haptic(haptic) {}
    _SDL_Haptic* _haptic;
};

}  // namespace platform
