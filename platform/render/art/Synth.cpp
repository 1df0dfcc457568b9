#include "platform/render/art/Synth.h"

#include <algorithm>
#include <cmath>

namespace render::art {

namespace {
constexpr float kTwoPi = 2.0f * static_cast<float>(M_PI);
}

float NoteHz(int midi) {
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

Synth::Synth(int sampleRate, float seconds, uint32_t seed)
    : rate_(sampleRate),
      state_(seed * 2654435761u + 1),
      buf_(static_cast<size_t>(std::max(0.0f, seconds) * sampleRate), 0.0f) {}

float Synth::Random() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

float Synth::Level(const Envelope& env, float t, float duration) const {
    if (t < 0 || t >= duration)
        return 0.0f;
    float a = env.attack > 0 ? std::min(1.0f, t / env.attack) : 1.0f;
    float since = std::max(0.0f, t - env.attack);
    float d = env.decay > 0 ? env.sustain + (1 - env.sustain) * std::exp(-since / env.decay) : 1.0f;
    float left = duration - t;
    float r = env.release > 0 ? std::min(1.0f, left / env.release) : 1.0f;
    return a * d * r;
}

void Synth::Tone(float start, float duration, float freq, float amp, Envelope env, Wave wave, float freqEnd,
                 float vibrato) {
    int s0 = static_cast<int>(start * rate_);
    int n = static_cast<int>(duration * rate_);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        int idx = s0 + i;
        if (idx < 0)
            continue;
        if (idx >= static_cast<int>(buf_.size()))
            break;
        float t = static_cast<float>(i) / rate_;
        float f = freqEnd > 0 ? freq * std::pow(freqEnd / freq, t / duration) : freq;
        if (vibrato > 0)
            f *= 1.0f + vibrato * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t / 0.15f);
        phase += f / rate_;
        float p = static_cast<float>(phase - std::floor(phase));
        float v = 0;
        switch (wave) {
            case Wave::Sine:
                v = std::sin(kTwoPi * p);
                break;
            case Wave::Triangle:
                v = 1.0f - 4.0f * std::fabs(p - 0.5f);
                break;
            case Wave::Soft:
                v = std::sin(kTwoPi * p) + 0.3f * std::sin(3 * kTwoPi * p) +
                    0.12f * std::sin(5 * kTwoPi * p) + 0.18f * std::sin(2 * kTwoPi * p);
                v *= 0.7f;
                break;
        }
        buf_[idx] += amp * Level(env, t, duration) * v;
    }
}

void Synth::Fm(float start, float duration, float freq, float amp, Envelope env, float ratio, float index,
               float indexDecay) {
    int s0 = static_cast<int>(start * rate_);
    int n = static_cast<int>(duration * rate_);
    for (int i = 0; i < n; ++i) {
        int idx = s0 + i;
        if (idx < 0)
            continue;
        if (idx >= static_cast<int>(buf_.size()))
            break;
        float t = static_cast<float>(i) / rate_;
        float mod = index * std::exp(-t / indexDecay) * std::sin(kTwoPi * freq * ratio * t);
        buf_[idx] += amp * Level(env, t, duration) * std::sin(kTwoPi * freq * t + mod);
    }
}

void Synth::Noise(float start, float duration, float amp, Envelope env, float centre, float q) {
    int s0 = static_cast<int>(start * rate_);
    int n = static_cast<int>(duration * rate_);
    // Chamberlin state-variable filter, band-pass output.
    float f = 2.0f * std::sin(static_cast<float>(M_PI) * std::min(centre, rate_ / 6.0f) / rate_);
    float damp = 1.0f / std::max(q, 0.5f);
    float low = 0, band = 0;
    for (int i = 0; i < n; ++i) {
        int idx = s0 + i;
        float x = Random();
        float high = x - low - damp * band;
        band += f * high;
        low += f * band;
        if (idx < 0)
            continue;
        if (idx >= static_cast<int>(buf_.size()))
            break;
        float t = static_cast<float>(i) / rate_;
        buf_[idx] += amp * Level(env, t, duration) * band;
    }
}

std::vector<int16_t> Synth::ToPcm(float peak, float fadeIn, float fadeOut) const {
    float loudest = 0;
    for (float v : buf_)
        loudest = std::max(loudest, std::fabs(v));
    float gain = loudest > 0 ? peak / loudest : 0.0f;
    std::vector<int16_t> pcm(buf_.size());
    size_t in = static_cast<size_t>(fadeIn * rate_), out = static_cast<size_t>(fadeOut * rate_);
    for (size_t i = 0; i < buf_.size(); ++i) {
        float g = gain;
        if (i < in)
            g *= static_cast<float>(i) / in;
        if (buf_.size() - i <= out)
            g *= static_cast<float>(buf_.size() - 1 - i) / out;
        float v = std::clamp(buf_[i] * g, -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return pcm;
}

}  // namespace render::art
