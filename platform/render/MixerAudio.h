#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Audio.h"

struct Mix_Chunk;  // SDL_mixer's, named only: SDL stays inside the renderer's library

namespace engine {
class Engine;
}

namespace render {

// Plays the synthesised clips through the sound device. Each engine voice (one per sound source) gets a mixer
// channel of its own while it plays; a new clip on a voice replaces the old one. Clips are synthesised once,
// on a worker thread at start so that the first roll of the dice does not stall a frame, or on demand when a
// clip is needed before the worker reached it.
class MixerAudio : public engine::AudioBackend {
public:
    // Opens the sound device; nullptr with the reason in `error` when there is none.
    static std::unique_ptr<MixerAudio> Open(std::string& error);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void Play(int voice, const std::string& clip, bool loop, float volume) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    double ClipSeconds(const std::string& clip) const override;

    int sampleRate() const { return rate_; }
    // Whether the clip is made already, so playing it does not wait for it.
    bool ClipReady(const std::string& clip) const;
    // The mixer channel a voice plays on, or -1; whether that channel is sounding now.
    int ChannelOf(int voice) const;
    bool VoicePlaying(int voice) const;

private:
    explicit MixerAudio(int rate);
    struct Clip {
        std::vector<int16_t> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    const Clip* Find(const std::string& name) const;  // synthesises it when the worker has not yet
    Mix_Chunk* Chunk(const std::string& name);
    int ChannelFor(int voice);
    void Warm();

    int rate_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Clip> clips_;  // mono PCM at the device rate, and its chunk once played
    std::vector<int> owner_;                     // mixer channel -> voice, -1 when free
    std::map<int, int> channelOf_;               // voice -> mixer channel
    std::thread worker_;
    std::string working_;  // the clip the worker is making now
    mutable std::condition_variable made_;
    bool stopping_ = false;
};

// Gives the engine the sound device, or leaves it silent with one log line ("no sound device: ..."); the
// installed backend, or nullptr.
MixerAudio* InstallMixerAudio(engine::Engine& engine);

}  // namespace render
