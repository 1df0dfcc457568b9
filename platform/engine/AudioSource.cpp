/*
 * Turns a component's clip, loop and mute settings into calls on the engine's audio backend.
 * Whether a source is playing is worked out from engine time, not asked of the device: Play stores
 * an end time, Stop resets it and isPlaying compares it with the clock.
 */
#include <nlohmann/json.hpp>

#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"

namespace engine {

// The number is taken on first use from a counter shared by all sources, so -1 means this source
// has not played yet.
int AudioSource::Voice() {
    static int nextVoice = 0;
    if (voice_ < 0) {
        voice_ = nextVoice++;
    }
    return voice_;
}

void AudioSource::OnCreate() {}

void AudioSource::OnEnable() {
    if (playOnAwake && !clip.empty()) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    if (clip.empty()) {
        return;
    }
    ++playCount;
    lastPlayed = clip;
    double length = engine().audio().ClipSeconds(clip);
    // A loop gets an end the clock will not reach; a 0.5 s clip started at 10 s counts as playing
    // until 10.5.
    playingUntil_ = loop ? 1e300 : engine().Time() + length;
    engine().audio().Play(Voice(), clip, loop, mute ? 0.f : volume);
}

void AudioSource::PlayOneShot(const std::string& oneShotClip) {
    // Play reads the fields, so they are swapped for this one call and then put back.
    std::string saved = clip;
    bool savedLoop = loop;
    clip = oneShotClip;
    loop = false;
    Play();
    clip = saved;
    loop = savedLoop;
}

void AudioSource::Stop() {
    playingUntil_ = -1;
    if (voice_ >= 0) {
        engine().audio().Stop(voice_);
    }
}

void AudioSource::SetMute(bool on) {
    mute = on;
    if (voice_ >= 0) {
        engine().audio().SetVolume(voice_, mute ? 0.f : volume);
    }
}

bool AudioSource::isPlaying() const {
    return engine().Time() < playingUntil_;
}

void AudioSource::DumpFields(nlohmann::json& out) const {
    out["clip"] = clip;
    out["loop"] = loop;
    out["mute"] = mute;
    out["playCount"] = playCount;
    out["lastPlayed"] = lastPlayed;
    out["isPlaying"] = isPlaying();
}

}  // namespace engine
