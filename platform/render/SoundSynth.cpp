#include "platform/render/SoundSynth.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/render/art/Synth.h"

namespace render {

namespace {

using art::Envelope;
using art::NoteHz;
using art::Synth;
using art::Wave;

// A short knock of wood on wood: a damped resonance plus a click of noise.
void Knock(Synth& s, float at, float pitch, float amp, float decay = 0.03f) {
    s.Tone(at, decay * 6, pitch, amp, {0.001f, decay, 0, 0.01f}, Wave::Sine, pitch * 0.92f);
    s.Tone(at, decay * 4, pitch * 2.31f, amp * 0.35f, {0.001f, decay * 0.6f, 0, 0.01f});
    s.Noise(at, 0.012f, amp * 0.8f, {0.0005f, 0.003f, 0, 0.004f}, 2600, 1.2f);
}

std::vector<int16_t> Dice(int rate) {
    Synth s(rate, 0.65f, 1);
    // The die bounces: hits come quicker and softer until it settles.
    const float times[] = {0.0f, 0.11f, 0.2f, 0.275f, 0.34f, 0.395f, 0.44f, 0.475f, 0.505f, 0.53f};
    const float pitches[] = {820, 1040, 900, 1180, 960, 1100, 870, 1020, 940, 990};
    for (int i = 0; i < 10; ++i) {
        float amp = 1.0f * std::pow(0.8f, static_cast<float>(i));
        Knock(s, times[i], pitches[i], amp, 0.018f);
        s.Noise(times[i], 0.03f, amp * 0.25f, {0.001f, 0.01f, 0, 0.01f}, 5200, 2.0f);
    }
    return s.ToPcm(0.8f);
}

std::vector<int16_t> Step(int rate) {
    Synth s(rate, 0.2f, 2);
    s.Tone(0, 0.16f, 480, 1.0f, {0.004f, 0.045f, 0, 0.03f}, Wave::Sine, 760);
    s.Tone(0, 0.12f, 960, 0.2f, {0.004f, 0.03f, 0, 0.03f}, Wave::Sine, 1500);
    s.Noise(0, 0.02f, 0.25f, {0.001f, 0.005f, 0, 0.005f}, 1800, 1.0f);
    return s.ToPcm(0.7f);
}

std::vector<int16_t> Ladder(int rate) {
    Synth s(rate, 1.0f, 3);
    // Major pentatonic run upwards, bell-like.
    const int notes[] = {72, 74, 76, 79, 81, 84, 88};
    for (int i = 0; i < 7; ++i) {
        float at = i * 0.075f;
        float f = NoteHz(notes[i]);
        s.Fm(at, 0.45f, f, 0.6f, {0.003f, 0.18f, 0, 0.1f}, 2.0f, 1.6f, 0.08f);
        s.Tone(at, 0.4f, f * 2, 0.12f, {0.003f, 0.1f, 0, 0.1f});
    }
    return s.ToPcm(0.75f);
}

std::vector<int16_t> SnakeBite(int rate) {
    Synth s(rate, 1.05f, 4);
    // Hiss that swells and fades, a low bite, then a sliding fall.
    s.Noise(0, 0.5f, 0.55f, {0.12f, 0.3f, 0.4f, 0.2f}, 6200, 1.4f);
    s.Noise(0, 0.5f, 0.3f, {0.15f, 0.3f, 0.3f, 0.2f}, 4200, 2.0f);
    s.Tone(0.42f, 0.25f, 150, 1.0f, {0.002f, 0.07f, 0, 0.05f}, Wave::Sine, 55);
    s.Noise(0.42f, 0.06f, 0.6f, {0.001f, 0.02f, 0, 0.02f}, 1400, 1.0f);
    s.Tone(0.5f, 0.5f, 620, 0.25f, {0.03f, 0.3f, 0.3f, 0.15f}, Wave::Triangle, 180, 0.02f);
    return s.ToPcm(0.8f);
}

std::vector<int16_t> Walk(int rate) {
    Synth s(rate, 0.4f, 5);
    // Felt sliding over the board, then the piece set down.
    s.Noise(0, 0.26f, 0.35f, {0.06f, 0.2f, 0.5f, 0.08f}, 1100, 0.9f);
    Knock(s, 0.24f, 620, 1.0f, 0.025f);
    return s.ToPcm(0.7f);
}

std::vector<int16_t> Kill(int rate) {
    Synth s(rate, 0.45f, 6);
    s.Tone(0, 0.3f, 190, 1.0f, {0.001f, 0.07f, 0, 0.05f}, Wave::Sine, 85);
    Knock(s, 0, 760, 0.9f, 0.03f);
    Knock(s, 0.08f, 980, 0.5f, 0.02f);
    s.Noise(0, 0.08f, 0.4f, {0.001f, 0.02f, 0, 0.02f}, 3000, 1.0f);
    return s.ToPcm(0.8f);
}

std::vector<int16_t> Tick(int rate) {
    Synth s(rate, 0.09f, 7);
    s.Tone(0, 0.07f, 1900, 1.0f, {0.0005f, 0.012f, 0, 0.01f});
    s.Tone(0, 0.05f, 3800, 0.3f, {0.0005f, 0.006f, 0, 0.01f});
    s.Noise(0, 0.01f, 0.3f, {0.0003f, 0.002f, 0, 0.003f}, 5000, 1.5f);
    return s.ToPcm(0.6f);
}

std::vector<int16_t> Click(int rate) {
    Synth s(rate, 0.07f, 8);
    s.Tone(0, 0.05f, 1250, 1.0f, {0.0008f, 0.012f, 0, 0.01f}, Wave::Sine, 850);
    s.Noise(0, 0.008f, 0.4f, {0.0003f, 0.002f, 0, 0.003f}, 4000, 1.2f);
    return s.ToPcm(0.6f);
}

std::vector<int16_t> Check(int rate) {
    Synth s(rate, 0.9f, 9);
    // Two-tone chime, high then lower.
    s.Fm(0, 0.8f, NoteHz(88), 0.7f, {0.002f, 0.3f, 0, 0.2f}, 3.5f, 1.2f, 0.1f);
    s.Fm(0.16f, 0.72f, NoteHz(83), 0.7f, {0.002f, 0.3f, 0, 0.2f}, 3.5f, 1.2f, 0.1f);
    s.Tone(0, 0.8f, NoteHz(76), 0.2f, {0.002f, 0.25f, 0, 0.2f});
    return s.ToPcm(0.75f);
}

std::vector<int16_t> CheckMate(int rate) {
    Synth s(rate, 1.9f, 10);
    // A struck minor chord over a timpani roll-off.
    s.Tone(0, 0.9f, 82, 1.0f, {0.002f, 0.25f, 0, 0.2f}, Wave::Sine, 62);
    s.Noise(0, 0.12f, 0.4f, {0.001f, 0.04f, 0, 0.04f}, 300, 0.8f);
    const int chord[] = {45, 52, 57, 60, 64, 69};
    for (int i = 0; i < 6; ++i) {
        float f = NoteHz(chord[i]);
        Envelope env{0.03f, 0.7f, 0.25f, 0.5f};
        s.Tone(0.02f, 1.85f, f, 0.35f, env, Wave::Soft, 0, 0.004f);
        s.Tone(0.02f, 1.85f, f * 1.003f, 0.2f, env, Wave::Soft);
    }
    s.Fm(0.02f, 1.6f, NoteHz(81), 0.25f, {0.002f, 0.5f, 0, 0.4f}, 3.0f, 1.5f, 0.2f);
    return s.ToPcm(0.8f);
}

std::vector<int16_t> KingWouldCheck(int rate) {
    Synth s(rate, 0.38f, 11);
    // Two soft low "nuh-uh" tones.
    s.Tone(0, 0.14f, 220, 0.8f, {0.01f, 0.2f, 0.6f, 0.04f}, Wave::Soft, 0, 0.01f);
    s.Tone(0.17f, 0.2f, 175, 0.8f, {0.01f, 0.2f, 0.6f, 0.06f}, Wave::Soft, 0, 0.01f);
    return s.ToPcm(0.4f);
}

std::vector<int16_t> Win(int rate) {
    Synth s(rate, 1.6f, 12);
    // Brass-like fanfare: three quick notes and a held top note, with a sparkle above.
    const int notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) {
        float at = i * 0.12f;
        s.Tone(at, 0.14f, NoteHz(notes[i]), 0.6f, {0.01f, 0.2f, 0.6f, 0.03f}, Wave::Soft);
        s.Tone(at, 0.14f, NoteHz(notes[i] - 12), 0.3f, {0.01f, 0.2f, 0.6f, 0.03f}, Wave::Soft);
    }
    const int chord[] = {72, 76, 79, 84};
    for (int n : chord)
        s.Tone(0.38f, 1.15f, NoteHz(n), 0.32f, {0.02f, 0.6f, 0.4f, 0.4f}, Wave::Soft, 0, 0.006f);
    s.Tone(0.38f, 1.15f, NoteHz(60), 0.4f, {0.02f, 0.6f, 0.3f, 0.4f}, Wave::Soft);
    for (int i = 0; i < 6; ++i)
        s.Fm(0.42f + i * 0.06f, 0.5f, NoteHz(91 + (i % 3) * 3), 0.12f, {0.002f, 0.15f, 0, 0.1f}, 3.0f, 1.0f,
             0.05f);
    return s.ToPcm(0.8f);
}

std::vector<int16_t> Coins(int rate) {
    Synth s(rate, 0.75f, 13);
    const float times[] = {0.0f, 0.07f, 0.15f, 0.21f};
    const float pitches[] = {2400, 2950, 2650, 3300};
    for (int i = 0; i < 4; ++i) {
        s.Fm(times[i], 0.45f, pitches[i], 0.5f, {0.001f, 0.12f, 0, 0.1f}, 2.76f, 2.0f, 0.03f);
        s.Tone(times[i], 0.4f, pitches[i] * 1.5f, 0.15f, {0.001f, 0.08f, 0, 0.1f});
        s.Noise(times[i], 0.01f, 0.2f, {0.0003f, 0.003f, 0, 0.003f}, 6000, 1.5f);
    }
    return s.ToPcm(0.75f);
}

// A gentle loop: eight bars of C - Am - F - G - C - Am - Dm - G at 150 beats a minute, with a pad,
// a marimba arpeggio, a soft bass, a shaker and a bell melody. The last bar fades into the loop
// point and every note starts from silence, so the clip repeats without a click.
std::vector<int16_t> MenuMusic(int rate) {
    const float beat = 0.4f;
    const int bars = 8;
    Synth s(rate, bars * 4 * beat, 14);
    const int chords[bars][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                                 {60, 64, 67}, {57, 60, 64}, {50, 53, 57}, {55, 59, 62}};
    const int roots[bars] = {36, 33, 29, 31, 36, 33, 26, 31};
    // Melody over the eight bars: (start in eighths, note, length in eighths).
    struct Note {
        int eighth, midi, length;
    };
    const Note melody[] = {{0, 76, 2},  {2, 79, 2},  {4, 81, 3},  {7, 79, 1},  {8, 76, 4},  {12, 72, 4},
                           {16, 77, 2}, {18, 76, 2}, {20, 74, 4}, {24, 71, 2}, {26, 74, 2}, {28, 79, 4},
                           {32, 76, 2}, {34, 79, 2}, {36, 84, 3}, {39, 83, 1}, {40, 81, 4}, {44, 76, 4},
                           {48, 77, 2}, {50, 76, 2}, {52, 74, 4}, {56, 74, 2}, {58, 71, 2}, {60, 74, 3}};
    const float eighth = beat / 2;
    const float lastBarEnd = bars * 4 * beat;
    for (int bar = 0; bar < bars; ++bar) {
        float t0 = bar * 4 * beat;
        bool last = bar == bars - 1;
        // Pad: the whole bar; the last one fades out over its final beat, into the loop point.
        float padLen = last ? 4 * beat : 4 * beat + 0.15f;
        for (int n : chords[bar]) {
            Envelope pad{0.25f, 1.0f, 0.7f, last ? beat : 0.3f};
            s.Tone(t0, padLen, NoteHz(n), 0.05f, pad, Wave::Triangle);
            s.Tone(t0, padLen, NoteHz(n) * 1.004f, 0.04f, pad, Wave::Sine);
        }
        // Marimba arpeggio in eighths: up and down the chord, an octave up.
        const int pattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int k = 0; k < 8; ++k) {
            float at = t0 + k * eighth;
            float len = std::min(0.35f, lastBarEnd - at);
            int n = chords[bar][pattern[k]] + 12;
            s.Fm(at, len, NoteHz(n), k % 2 == 0 ? 0.13f : 0.09f, {0.002f, 0.09f, 0, 0.06f}, 4.0f, 1.4f,
                 0.02f);
        }
        // Bass on beats one and three.
        for (int b : {0, 2}) {
            float at = t0 + b * beat;
            float len = std::min(1.8f * beat, lastBarEnd - at);
            s.Tone(at, len, NoteHz(roots[bar] + 12), 0.22f, {0.006f, 0.25f, 0.2f, 0.08f}, Wave::Soft);
        }
        // Shaker on the off-beats.
        for (int b = 0; b < 4; ++b) {
            s.Noise(t0 + b * beat + eighth, 0.06f, 0.05f, {0.004f, 0.02f, 0, 0.02f}, 7000, 1.5f);
        }
    }
    for (const Note& n : melody) {
        float at = n.eighth * eighth;
        float len = std::min(n.length * eighth + 0.25f, lastBarEnd - at);
        s.Fm(at, std::max(0.05f, len), NoteHz(n.midi), 0.11f, {0.004f, 0.35f, 0.2f, 0.12f}, 2.0f, 0.9f,
             0.15f);
    }
    return s.ToPcm(0.6f, 0.005f, 0.05f);
}

const std::map<std::string, std::function<std::vector<int16_t>(int)>>& Clips() {
    static const std::map<std::string, std::function<std::vector<int16_t>(int)>> clips = {
        {"dice", Dice},
        {"step", Step},
        {"ladder", Ladder},
        {"snakeBite", SnakeBite},
        {"walk", Walk},
        {"kill", Kill},
        {"tick", Tick},
        {"click_v1", Click},
        {"Check", Check},
        {"CheckMate", CheckMate},
        {"KingWouldCheck", KingWouldCheck},
        {"win", Win},
        {"coins", Coins},
        {"menu_music", MenuMusic}};
    return clips;
}

void PutLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<int16_t> SynthesizeClip(const std::string& name, int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000)
        return {};
    auto it = Clips().find(name);
    if (it == Clips().end())
        return {};
    return it->second(sampleRate);
}

std::vector<std::string> ClipNames() {
    std::vector<std::string> names;
    for (const auto& [name, make] : Clips())
        names.push_back(name);
    return names;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int sampleRate) {
    if (sampleRate <= 0 || pcm.size() > 0x7FFFFFF0u / 2)
        return false;
    // Written beside the target and renamed, so a failed write never leaves half a file.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
        out.write("RIFF", 4);
        PutLe(out, 36 + dataBytes, 4);
        out.write("WAVEfmt ", 8);
        PutLe(out, 16, 4);  // fmt chunk size
        PutLe(out, 1, 2);   // PCM
        PutLe(out, 1, 2);   // mono
        PutLe(out, sampleRate, 4);
        PutLe(out, sampleRate * 2, 4);  // bytes per second
        PutLe(out, 2, 2);               // block align
        PutLe(out, 16, 2);              // bits per sample
        out.write("data", 4);
        PutLe(out, dataBytes, 4);
        for (int16_t v : pcm)
            PutLe(out, static_cast<uint16_t>(v), 2);
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace render
