/*
 * Opens the SDL audio subsystem and then the mixer, and closes them in reverse order when the
 * object dies. A failure at either step is logged and yields null.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/LogSink.h"

namespace platform {

std::unique_ptr<AudioDevice> AudioDevice::Open(engine::LogSink& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.Write(engine::LogType::Warning,
                  std::string("Sound is off: no audio system (") + SDL_GetError() + ")");
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log.Write(
            engine::LogType::Warning,
            std::string("Sound is off: the audio device did not open (") + Mix_GetError() + ")");
        // Undoes the successful init above, since no object exists whose destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Asks for the values really in use, which may differ from the 44100 Hz stereo requested.
    Mix_QuerySpec(&frequency, &format, &channels);
    log.Write(engine::LogType::Log, "Audio device open: " + std::to_string(frequency) + " Hz, " +
                                        std::to_string(channels) + " channels");
    return std::unique_ptr<AudioDevice>(new AudioDevice(frequency, channels));
}

AudioDevice::~AudioDevice() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
