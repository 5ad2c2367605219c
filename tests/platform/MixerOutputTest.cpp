// The SDL2_mixer output on SDL's dummy audio driver: voices on mixer channels, muting
// as a zero channel volume, stopping that leaves a later voice on the channel alone.
#include "platform/MixerOutput.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <memory>

#include "engine/LogSink.h"
#include "platform/AudioDevice.h"

namespace {

class MixerOutputTest : public ::testing::Test {
protected:
    // The driver is chosen through the environment before the device opens, since SDL reads it
    // when audio starts. After a skip both pointers stay null, which the resets in TearDown
    // accept.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        device = platform::AudioDevice::Open(log);
        if (!device) GTEST_SKIP() << "no dummy audio driver in this SDL";
        output = std::make_unique<platform::MixerOutput>(*device);
    }
    void TearDown() override {
        // The output was built on the device, so it goes first.
        output.reset();
        device.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    // Returns the first playing channel whatever the id, so it gives the right answer just while a
    // single voice plays.
    static int ChannelOf(engine::VoiceId) {
        // An argument of -1 asks for the number of channels without changing it.
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_Playing(ch)) return ch;
        return -1;
    }

    engine::LogSink log;
    std::unique_ptr<platform::AudioDevice> device;
    std::unique_ptr<platform::MixerOutput> output;
    // As many samples as the rate asks for: one second of a constant level.
    engine::AudioClip tone{
        "tone", [](int rate) { return std::vector<float>(static_cast<std::size_t>(rate), 0.25f); }};
};

TEST_F(MixerOutputTest, VoicesPlayMuteAndStopOnTheirOwnChannel) {
    const engine::VoiceId music =
        output->Play(tone, engine::AudioChannel::Music, 0.5f, true, false);
    ASSERT_NE(music, 0u);
    const int ch = ChannelOf(music);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(Mix_Volume(ch, -1), 0) << "a muted voice starts silent";
    output->SetAudible(music, true);
    // Volume 0.5 was kept while muted: half of 128 is 64.
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);
    output->SetVolume(music, 1.f);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);

    const engine::VoiceId effect =
        output->Play(tone, engine::AudioChannel::Effect, 1.f, false, true);
    EXPECT_NE(effect, music);
    EXPECT_EQ(Mix_Playing(-1), 2);
    output->Stop(music);
    EXPECT_FALSE(Mix_Playing(ch));
    // The id is spent, so this must not reach whichever voice plays now.
    output->Stop(music);  // twice: the effect plays on
    EXPECT_EQ(Mix_Playing(-1), 1);
    output->Stop(effect);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerOutputTest, AClipWithNoSamplesPlaysNothing) {
    engine::AudioClip empty{"empty", [](int) { return std::vector<float>{}; }};
    EXPECT_EQ(output->Play(empty, engine::AudioChannel::Effect, 1.f, false, true), 0u);
    // Neither the id 0, which stands for no voice, nor an unknown one may disturb anything.
    output->Stop(0);
    output->SetAudible(12345, true);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
