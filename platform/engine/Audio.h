#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {

// Where sound goes: the window plays it through the sound device; headless runs and tests use the silent
// backend, which only keeps time.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Plays a clip on a voice (one per sound source), replacing what that voice played.
    virtual void Play(int voice, const std::string& clip, bool loop, float volume) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual double ClipSeconds(const std::string& clip) const = 0;
};

class SilentAudio : public AudioBackend {
public:
    void Play(int, const std::string&, bool, float) override {}
    void Stop(int) override {}
    void SetVolume(int, float) override {}
    double ClipSeconds(const std::string&) const override { return 0.5; }
};

// A sound source with a clip: play once, loop, stop, mute.
class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    float volume = 1;

    void Play();
    void PlayOneShot(const std::string& oneShotClip);
    void Stop();
    void SetMute(bool on);
    bool isPlaying() const;

    // What was played, for tests and dumps.
    int playCount = 0;
    std::string lastPlayed;

    const char* TypeName() const override { return "AudioSource"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int Voice();
    int voice_ = -1;
    double playingUntil_ = -1;
};

}  // namespace engine
