#pragma once
#include <memory>
#include <string>

namespace engine {
class LogSink;
}

namespace platform {

// The sound output, opened through SDL2_mixer for the life of the object. The game
// plays on without it when the machine has no usable audio device.
class AudioDevice {
public:
    // Null (with a log line saying why) when no device could be opened.
    static std::unique_ptr<AudioDevice> Open(engine::LogSink& log);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int Frequency() const { return _frequency; }
    int Channels() const { return _channels; }

private:
    AudioDevice(int frequency, int channels) : _frequency(frequency), _channels(channels) {}
    int _frequency;
    int _channels;
};

}  // namespace platform
