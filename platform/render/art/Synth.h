#pragma once

#include <cstdint>
#include <vector>

namespace render::art {

enum class Wave { Sine, Triangle, Soft };  // Soft: a few odd harmonics, a mellow reed

// Percussive envelope: linear attack, exponential decay, and a short fade to silence at the end
// of the note so that no note ever stops with a click.
struct Envelope {
    float attack = 0.005f;  // seconds
    float decay = 0.2f;     // time constant of the exponential fall, seconds
    float sustain = 0.0f;   // level the decay settles at (0..1)
    float release = 0.02f;  // fade at the end of the note, seconds
};

// A float mono mix buffer that clips are written into, then normalised and turned into PCM.
class Synth {
public:
    Synth(int sampleRate, float seconds, uint32_t seed);

    int Rate() const { return rate_; }
    float Seconds() const { return static_cast<float>(buf_.size()) / rate_; }

    // A pitched note; the pitch glides exponentially from freq to freqEnd (0: no glide).
    void Tone(float start, float duration, float freq, float amp, Envelope env, Wave wave = Wave::Sine,
              float freqEnd = 0, float vibrato = 0);
    // A two-operator FM note (bells, marimba, metal): modulator at ratio x freq with an index that
    // decays with time constant indexDecay.
    void Fm(float start, float duration, float freq, float amp, Envelope env, float ratio, float index,
            float indexDecay);
    // Filtered noise: a band-pass around `centre` Hz with the given quality (higher = narrower).
    void Noise(float start, float duration, float amp, Envelope env, float centre, float q);

    // Scales so that the loudest sample reaches `peak` (0..1) and converts to 16-bit PCM, with
    // short fades at both ends.
    std::vector<int16_t> ToPcm(float peak, float fadeIn = 0.002f, float fadeOut = 0.004f) const;

private:
    float Random();  // -1..1

    int rate_;
    uint32_t state_;
    std::vector<float> buf_;
};

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float NoteHz(int midi);

}  // namespace render::art
