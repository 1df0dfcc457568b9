// The sound backend on SDL's dummy audio driver, which plays in real time into nothing.
#include "platform/render/MixerAudio.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/SoundSynth.h"

namespace {

using namespace std::chrono_literals;

// Exercises the mixer backend through an opened SDL device, so the timing tests wait on the clock.
// The fixture opens a new MixerAudio for each of its tests, which name their sounds by voice
// numbers they choose and the backend maps to mixer channels. The install tests do without the
// fixture and go through an Engine, because they pick the driver themselves, including one that
// cannot open. SDL_AUDIODRIVER belongs to the whole process, so it is set before opening and
// cleared afterwards.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        audio_ = render::MixerAudio::Open(error);
        ASSERT_NE(audio_, nullptr) << error;
    }
    // The driver name matters only while opening. The device is still open here and closes when
    // the fixture object is destroyed.
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    // The dummy device drains in real time; wait until the voice is quiet, or give up.
    bool QuietWithin(int voice, std::chrono::milliseconds limit) {
        // A steady clock keeps the limit right even if the system time is changed during the wait.
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (!audio_->VoicePlaying(voice))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::unique_ptr<render::MixerAudio> audio_;
};

TEST_F(MixerAudioTest, EveryNamedClipHasItsSynthesisedLength) {
    for (const char* clip : {"dice", "step", "ladder", "snakeBite", "walk", "kill", "tick", "click_v1",
                             "Check", "CheckMate", "KingWouldCheck", "menu_music"}) {
        // Synthesised again at the rate the device opened with, since length is samples over rate:
        // 22050 samples at 44100 per second would be 0.5 s.
        size_t samples = render::SynthesizeClip(clip, audio_->sampleRate()).size();
        ASSERT_GT(samples, 0u) << clip;
        EXPECT_DOUBLE_EQ(audio_->ClipSeconds(clip), static_cast<double>(samples) / audio_->sampleRate())
            << clip;
    }
    EXPECT_EQ(audio_->ClipSeconds("no_such_clip"), 0);
}

// The window starts a loop on the device only once its clip is made, so it asks without waiting.
TEST_F(MixerAudioTest, ClipsBecomeReadyInTheBackgroundMenuMusicFirst) {
    // The one observation that counts against the order is a ready tick while the music is not.
    // Once false, the flag stays false.
    bool musicFirst = audio_->ClipReady("menu_music") || !audio_->ClipReady("tick");
    auto until = std::chrono::steady_clock::now() + 20s;
    while (!audio_->ClipReady("menu_music") && std::chrono::steady_clock::now() < until) {
        musicFirst = musicFirst && !audio_->ClipReady("tick");
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(audio_->ClipReady("menu_music"));
    EXPECT_TRUE(musicFirst) << "a short clip was made before the menu music";
    EXPECT_FALSE(audio_->ClipReady("no_such_clip"));
}

TEST_F(MixerAudioTest, AClipPlaysForItsLengthThenEnds) {
    audio_->Play(1, "click_v1", false, 1);
    EXPECT_TRUE(audio_->VoicePlaying(1));
    EXPECT_TRUE(QuietWithin(1, 2000ms))
        << "a clip of " << audio_->ClipSeconds("click_v1") << " s is still playing";
}

TEST_F(MixerAudioTest, ALoopPlaysUntilStopped) {
    audio_->Play(2, "tick", true, 0.5f);
    // After three clip lengths a single play would have ended, so a voice still playing must be
    // looping.
    std::this_thread::sleep_for(std::chrono::duration<double>(audio_->ClipSeconds("tick") * 3));
    EXPECT_TRUE(audio_->VoicePlaying(2));
    audio_->Stop(2);
    EXPECT_FALSE(audio_->VoicePlaying(2));
}

TEST_F(MixerAudioTest, VoicesHaveTheirOwnChannelsAndANewClipReplacesTheOld) {
    audio_->Play(3, "menu_music", true, 1);
    audio_->Play(4, "dice", false, 1);
    int music = audio_->ChannelOf(3);
    ASSERT_GE(music, 0);
    EXPECT_NE(audio_->ChannelOf(4), music);
    audio_->Play(3, "win", false, 1);  // the same voice keeps its channel
    EXPECT_EQ(audio_->ChannelOf(3), music);
    audio_->SetVolume(3, 0.5f);
    // Passing -1 reads the channel volume without changing it. Half of the mixer's maximum of 128
    // is 64.
    EXPECT_EQ(Mix_Volume(music, -1), MIX_MAX_VOLUME / 2);
    audio_->Stop(4);
    EXPECT_TRUE(audio_->VoicePlaying(3));  // stopping one voice leaves the others
}

TEST_F(MixerAudioTest, ManySourcesPlayingAtOnceAllSound) {
    // Thirty voices exceed the 8 channels SDL_mixer allocates by default, so a backend that kept
    // that default could not play them all.
    for (int voice = 10; voice < 40; ++voice) {
        audio_->Play(voice, "menu_music", false, 0.1f);
    }
    for (int voice = 10; voice < 40; ++voice) {
        EXPECT_TRUE(audio_->VoicePlaying(voice)) << voice;
    }
}

TEST_F(MixerAudioTest, AnUnknownClipIsAWarningAndSilence) {
    engine::Log::ClearMemory();
    // A loop is already running on this voice, so the silence below shows that an unknown clip
    // also ends the earlier sound.
    audio_->Play(5, "tick", true, 1);
    audio_->Play(5, "no_such_clip", false, 1);
    EXPECT_TRUE(engine::Log::Contains("no sound clip \"no_such_clip\""));
    EXPECT_FALSE(audio_->VoicePlaying(5));
}

TEST(MixerAudioInstallTest, WithoutASoundDeviceTheEngineStaysSilentWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    engine::Log::ClearMemory();
    engine::Engine e;
    EXPECT_EQ(render::InstallMixerAudio(e), nullptr);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_EQ(engine::Log::Lines()[0].rfind("no sound device: ", 0), 0u) << engine::Log::Lines()[0];
    // The silent backend answers 0.5 for this clip; the next test uses the same number to tell
    // that the mixer has replaced it.
    EXPECT_EQ(e.audio().ClipSeconds("tick"), 0.5);  // still the silent backend
}

TEST(MixerAudioInstallTest, WithADeviceTheEngineGetsIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Engine e;
    ASSERT_NE(render::InstallMixerAudio(e), nullptr);
    EXPECT_NE(e.audio().ClipSeconds("tick"), 0.5);
    e.SetAudioBackend(std::make_unique<engine::SilentAudio>());  // closes the device
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
