#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

// A sound made by code. Its samples are made on first use, so a run whose output
// never needs them (headless, tests) never pays for them.
class AudioClip {
public:
    // Mono samples in [-1, 1] at the given rate.
    using Maker = std::function<std::vector<float>(int sampleRate)>;
    AudioClip(std::string name, Maker maker) : _name(std::move(name)), _maker(std::move(maker)) {}

    const std::string& name() const { return _name; }
    const std::vector<float>& Samples(int sampleRate) const;

private:
    std::string _name;
    Maker _maker;
    mutable int _madeRate = 0;
    mutable std::vector<float> _samples;
};

// Music is told apart from effects so the output (and its log) can name the track.
enum class AudioChannel { Music, Effect };
using VoiceId = std::uint32_t;

// Where the game's sound goes: a mixer, or nothing.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts the clip; 0 when nothing could play it.
    virtual VoiceId Play(const AudioClip& clip, AudioChannel channel, float volume, bool loop,
                         bool audible) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // A muted voice keeps its place in the clip.
    virtual void SetAudible(VoiceId voice, bool audible) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
};

enum class HapticImpact { Light, Medium, Heavy };
const char* ToString(HapticImpact impact);

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Pulse(HapticImpact impact) = 0;
};

// Plays nothing, but hands out voices as a device would.
class NullAudioOutput final : public AudioOutput {
public:
    VoiceId Play(const AudioClip&, AudioChannel, float, bool, bool) override { return ++_next; }
    void Stop(VoiceId) override {}
    void SetAudible(VoiceId, bool) override {}
    void SetVolume(VoiceId, float) override {}

private:
    VoiceId _next = 0;
};

class NullHaptics final : public Haptics {
public:
    void Pulse(HapticImpact) override {}
};

// Writes one JSON line per music change, effect played and haptic pulse, stamped with
// the engine's game time, then passes each on to the real output.
class AudioLog final : public AudioOutput, public Haptics {
public:
    AudioLog(std::ostream& out, AudioOutput& output, Haptics& haptics)
        : _out(out), _output(output), _haptics(haptics) {}

    VoiceId Play(const AudioClip& clip, AudioChannel channel, float volume, bool loop,
                 bool audible) override;
    void Stop(VoiceId voice) override;
    void SetAudible(VoiceId voice, bool audible) override;
    void SetVolume(VoiceId voice, float volume) override { _output.SetVolume(voice, volume); }
    void Pulse(HapticImpact impact) override;

private:
    void Line(const std::string& key, const std::string& value, const char* extra = nullptr);

    std::ostream& _out;
    AudioOutput& _output;
    Haptics& _haptics;
    std::map<VoiceId, std::string> _music;  // music voices by track name
};

// The engine's sound and haptics: the outputs in use (nothing by default) and the
// clips by name, made once by the makers registered for them.
class Audio {
public:
    Audio();
    ~Audio();

    AudioOutput& output() { return *_output; }
    Haptics& haptics() { return *_haptics; }
    // Null puts the silent one back.
    void SetOutput(AudioOutput* output) { _output = output ? output : &_nullOutput; }
    void SetHaptics(Haptics* haptics) { _haptics = haptics ? haptics : &_nullHaptics; }

    void RegisterClip(const std::string& name, AudioClip::Maker maker);
    // Null for an unknown name.
    std::shared_ptr<const AudioClip> Clip(const std::string& name) const;
    std::vector<std::string> ClipNames() const;

private:
    NullAudioOutput _nullOutput;
    NullHaptics _nullHaptics;
    AudioOutput* _output = &_nullOutput;
    Haptics* _haptics = &_nullHaptics;
    std::map<std::string, std::shared_ptr<const AudioClip>> _clips;
};

// A player on an object: one clip at a time. Disabling the component mutes it without
// stopping it, so enabling it again is heard at once.
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    AudioChannel channel = AudioChannel::Effect;
    bool loop = false;
    float volume = 1.f;

    void Play();
    void Stop();
    // Started and not stopped since (a one-shot that has run out still counts).
    bool isPlaying() const { return _voice != 0; }
    void SetVolume(float v);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { Stop(); }

private:
    VoiceId _voice = 0;
};

}  // namespace engine
