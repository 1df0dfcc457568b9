/*
 * Mixes notes and noise into one float buffer and converts it to 16-bit samples. Tone, Fm and
 * Noise share a pattern: turn times into sample indices, step an EnvelopeRun once per sample, and
 * add to what the buffer already holds, so calls may overlap. Parts of a note outside the buffer
 * are dropped. Levels may exceed 1 while mixing, as ToPcm scales the sum at the end; amp therefore
 * only sets the balance between notes.
 */
#include "platform/render/art/Synth.h"

#include <algorithm>
#include <cmath>

namespace render::art {

namespace {
constexpr float kTwoPi = 2.0f * static_cast<float>(M_PI);

// Steps an Envelope sample by sample, with one multiply for the decay instead of an exp per sample.
class EnvelopeRun {
public:
    EnvelopeRun(const Envelope& env, float duration, int rate)
        : env_(env),
          n_(static_cast<int>(duration * rate)),
          attack_(static_cast<int>(env.attack * rate)),
          release_(std::max(1, static_cast<int>(env.release * rate))),
          fall_(env.decay > 0 ? std::exp(-1.0f / (env.decay * rate)) : 1.0f) {}

    // Call once per sample, starting with the note's first, even for samples that are not written,
    // or the fades lose their place. An attack of 5 samples gives 0, 0.2, 0.4, 0.6, 0.8 and only
    // then starts the decay.
    float Next() {
        float a = i_ < attack_ ? static_cast<float>(i_) / attack_ : 1.0f;
        if (i_ >= attack_)
            decay_ *= fall_;
        // A decay of 0 holds full level and ignores sustain. Otherwise, with sustain 0.3, one time
        // constant brings the level to 0.3 + 0.7 * 0.37, about 0.56.
        float d = env_.decay > 0 ? env_.sustain + (1 - env_.sustain) * decay_ : 1.0f;
        int left = n_ - i_;
        float r = env_.release > 0 && left < release_ ? static_cast<float>(left) / release_ : 1.0f;
        ++i_;
        return a * d * r;
    }

private:
    Envelope env_;
    int n_, attack_, release_;
    float fall_;
    int i_ = 0;
    float decay_ = 1.0f;
};

}  // namespace

float NoteHz(int midi) {
    // Twelve steps double the frequency: 81 gives 880 Hz and 57 gives 220 Hz.
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

Synth::Synth(int sampleRate, float seconds, uint32_t seed)
    : rate_(sampleRate),
      state_(seed * 2654435761u + 1),
      buf_(static_cast<size_t>(std::max(0.0f, seconds) * sampleRate), 0.0f) {}

float Synth::Random() {
    // Unsigned wrap-around is part of the generator, and equal seeds repeat the same noise. The
    // low 8 bits, the least random ones in such a generator, are dropped; the remaining 24 fit a
    // float exactly and map to -1 up to just below 1.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

void Synth::Tone(float start, float duration, float freq, float amp, Envelope env, Wave wave, float freqEnd,
                 float vibrato) {
    int s0 = static_cast<int>(start * rate_);
    int n = static_cast<int>(duration * rate_);
    EnvelopeRun level(env, duration, rate_);
    // The exponential glide as a constant ratio per sample.
    float glide = freqEnd > 0 ? std::pow(freqEnd / freq, 1.0f / std::max(1, n)) : 1.0f;
    float f = freq;
    double phase = 0;
    for (int i = 0; i < n; ++i, f *= glide) {
        int idx = s0 + i;
        float gain = level.Next();
        // Skipping comes after the envelope step, and the loop still advances f, so a note that
        // starts before the buffer enters at the right level and pitch.
        if (idx < 0)
            continue;
        if (idx >= static_cast<int>(buf_.size()))
            break;
        float fi = f;
        if (vibrato > 0) {
            float t = static_cast<float>(i) / rate_;
            // The depth is a fraction of the pitch and swells in over 0.15 s: 0.01 at 440 Hz sways
            // by 4.4 Hz.
            fi *= 1.0f + vibrato * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t / 0.15f);
        }
        // Cycles are summed instead of computing frequency times time, so a changing pitch causes
        // no jump in the wave. The double keeps long notes precise.
        phase += fi / rate_;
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
                // The weights above add up to 1.6, so the scaled wave stays within 1.12.
                v *= 0.7f;
                break;
        }
        buf_[idx] += amp * gain * v;
    }
}

void Synth::Fm(float start, float duration, float freq, float amp, Envelope env, float ratio, float index,
               float indexDecay) {
    int s0 = static_cast<int>(start * rate_);
    int n = static_cast<int>(duration * rate_);
    EnvelopeRun level(env, duration, rate_);
    float indexFall = std::exp(-1.0f / (indexDecay * rate_)), depth = index;
    double carrier = 0, modulator = 0;
    for (int i = 0; i < n; ++i, depth *= indexFall) {
        int idx = s0 + i;
        float gain = level.Next();
        // Unlike in Tone, both phases also run through the samples before the buffer, so such a
        // note enters mid-cycle.
        carrier += static_cast<double>(freq) / rate_;
        modulator += static_cast<double>(freq) * ratio / rate_;
        if (idx < 0)
            continue;
        if (idx >= static_cast<int>(buf_.size()))
            break;
        float mod = depth * std::sin(kTwoPi * static_cast<float>(modulator - std::floor(modulator)));
        buf_[idx] += amp * gain * std::sin(kTwoPi * static_cast<float>(carrier - std::floor(carrier)) + mod);
    }
}

void Synth::Noise(float start, float duration, float amp, Envelope env, float centre, float q) {
    int s0 = static_cast<int>(start * rate_);
    int n = static_cast<int>(duration * rate_);
    EnvelopeRun level(env, duration, rate_);
    // Chamberlin state-variable filter, band-pass output.
    float f = 2.0f * std::sin(static_cast<float>(M_PI) * std::min(centre, rate_ / 6.0f) / rate_);
    // The floor on q limits damp to 2 and rules out division by zero. The centre is capped at a
    // sixth of the rate, where f reaches 2 * sin(pi / 6) = 1.
    float damp = 1.0f / std::max(q, 0.5f);
    float low = 0, band = 0;
    for (int i = 0; i < n; ++i) {
        int idx = s0 + i;
        float gain = level.Next();
        float x = Random();
        float high = x - low - damp * band;
        band += f * high;
        // Uses the band value just updated; the filter depends on this order.
        low += f * band;
        if (idx < 0)
            continue;
        if (idx >= static_cast<int>(buf_.size()))
            break;
        buf_[idx] += amp * gain * band;
    }
}

std::vector<int16_t> Synth::ToPcm(float peak, float fadeIn, float fadeOut) const {
    float loudest = 0;
    for (float v : buf_)
        loudest = std::max(loudest, std::fabs(v));
    // A silent buffer stays silent instead of dividing by zero.
    float gain = loudest > 0 ? peak / loudest : 0.0f;
    std::vector<int16_t> pcm(buf_.size());
    size_t in = static_cast<size_t>(fadeIn * rate_), out = static_cast<size_t>(fadeOut * rate_);
    for (size_t i = 0; i < buf_.size(); ++i) {
        float g = gain;
        if (i < in)
            g *= static_cast<float>(i) / in;
        // With out = 4 the last samples are scaled by 3/4, 2/4, 1/4 and 0, ending on exact
        // silence. Zero-length fades never enter either branch, so nothing divides by zero.
        if (buf_.size() - i <= out)
            g *= static_cast<float>(buf_.size() - 1 - i) / out;
        float v = std::clamp(buf_[i] * g, -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return pcm;
}

}  // namespace render::art
