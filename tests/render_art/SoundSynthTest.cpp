#include "platform/render/SoundSynth.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

class Clip : public testing::TestWithParam<std::string> {};

TEST_P(Clip, IsAudibleCleanAndClickFree) {
    const std::string& name = GetParam();
    std::vector<int16_t> pcm = render::SynthesizeClip(name);
    ASSERT_FALSE(pcm.empty()) << name;
    double seconds = pcm.size() / 44100.0;
    EXPECT_GT(seconds, 0.03) << name;
    EXPECT_LT(seconds, 20.0) << name;

    // A run counts neighbouring samples of size 32000 or more, and a quieter sample resets it to
    // zero. Up to three in a row pass as a peak; four count as a flattened wave.
    int peak = 0, longestRail = 0, run = 0;
    for (int16_t v : pcm) {
        int a = std::abs(static_cast<int>(v));
        peak = std::max(peak, a);
        run = a >= 32000 ? run + 1 : 0;
        longestRail = std::max(longestRail, run);
    }
    EXPECT_GT(peak, 32767 / 4) << name << " is nearly silent";
    EXPECT_LT(longestRail, 4) << name << " clips against the rails";
    // Fades at both ends: a clip never starts or stops with a jump.
    EXPECT_LT(std::abs(pcm.front()), 330) << name;
    EXPECT_LT(std::abs(pcm.back()), 330) << name;
    EXPECT_EQ(render::SynthesizeClip(name), pcm) << name << " is not repeatable";
}

INSTANTIATE_TEST_SUITE_P(AllClips, Clip, testing::ValuesIn(render::ClipNames()));

TEST(ClipNames, ListHoldsEveryClipTheGamesPlay) {
    std::vector<std::string> names = render::ClipNames();
    std::set<std::string> listed(names.begin(), names.end());
    for (const char* name : {"dice", "step", "ladder", "snakeBite", "walk", "kill", "tick", "click_v1",
                             "Check", "CheckMate", "KingWouldCheck", "win", "coins", "menu_music"})
        EXPECT_TRUE(listed.count(name)) << name;
    // The lookups above cover 14 distinct names, so a set of exactly 14 also rules out an
    // unexpected extra clip.
    EXPECT_EQ(listed.size(), 14u);
}

TEST(ClipNames, UnknownNamesAndBadRatesGiveNothing) {
    EXPECT_TRUE(render::SynthesizeClip("").empty());
    // Names must match whole and in case: Dice is not dice, and ticktock merely begins with tick.
    EXPECT_TRUE(render::SynthesizeClip("Dice").empty());
    EXPECT_TRUE(render::SynthesizeClip("ticktock").empty());
    EXPECT_TRUE(render::SynthesizeClip("dice", 0).empty());
    EXPECT_TRUE(render::SynthesizeClip("dice", -44100).empty());
    EXPECT_TRUE(render::SynthesizeClip("dice", 1000000).empty());
}

TEST(ClipNames, LengthFollowsTheSampleRate) {
    size_t full = render::SynthesizeClip("ladder", 44100).size();
    size_t half = render::SynthesizeClip("ladder", 22050).size();
    // Each length is rounded to whole samples, and doubling the half-rate length doubles its
    // rounding error, hence the tolerance of 4 samples.
    EXPECT_NEAR(static_cast<double>(half) * 2, static_cast<double>(full), 4.0);
}

TEST(MenuMusic, LoopsFromSilenceToSilence) {
    std::vector<int16_t> pcm = render::SynthesizeClip("menu_music");
    double seconds = pcm.size() / 44100.0;
    EXPECT_GE(seconds, 8.0);
    EXPECT_LE(seconds, 16.0);
    // The loop point sits between the last and the first sample: both sides must be near zero.
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_LT(std::abs(pcm[i]), 600) << "start sample " << i;
        EXPECT_LT(std::abs(pcm[pcm.size() - 1 - i]), 600) << "end sample " << i;
    }
    // And it is music, not silence, in between.
    int quietest = 32767;
    // Each window is 4410 samples, a tenth of a second, and the scan leaves out the last second. A
    // 10 second clip has 441000 samples, so w runs up to 388080 and 89 windows are measured.
    for (size_t w = 0; w + 4410 < pcm.size() - 44100; w += 4410) {
        int peak = 0;
        for (size_t i = w; i < w + 4410; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        // Keeps the lowest of the window peaks, so one silent window is enough to fail the test.
        quietest = std::min(quietest, peak);
    }
    EXPECT_GT(quietest, 1000) << "a gap of silence inside the loop";
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds an unsigned number from up to four bytes, lowest byte first: 0x22 0x56 gives 0x5622,
// which is 22050.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

TEST(WriteWav, WritesAPlayableMonoPcmFile) {
    auto dir = testsupport::ProcessTempDir() / ("render_art_wav");
    std::filesystem::create_directories(dir);
    std::vector<int16_t> pcm = {0, 1000, -1000, 32767, -32768, 0};
    auto path = dir / "clip.wav";
    ASSERT_TRUE(render::WriteWav(path.string(), pcm, 22050));
    std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 44 + pcm.size() * 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(Le(bytes, 4, 4), 36 + pcm.size() * 2);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le(bytes, 20, 2), 1u);      // PCM
    EXPECT_EQ(Le(bytes, 22, 2), 1u);      // mono
    EXPECT_EQ(Le(bytes, 24, 4), 22050u);  // rate
    EXPECT_EQ(Le(bytes, 28, 4), 44100u);  // bytes per second
    EXPECT_EQ(Le(bytes, 34, 2), 16u);     // bits
    EXPECT_EQ(Le(bytes, 40, 4), pcm.size() * 2);
    EXPECT_EQ(static_cast<int16_t>(Le(bytes, 44 + 3 * 2, 2)), 32767);
    EXPECT_EQ(static_cast<int16_t>(Le(bytes, 44 + 4 * 2, 2)), -32768);

    EXPECT_FALSE(render::WriteWav((dir / "missing" / "clip.wav").string(), pcm, 22050));
    EXPECT_FALSE(render::WriteWav((dir / "bad.wav").string(), pcm, 0));
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".tmp") << "left a temporary file behind";
    std::filesystem::remove_all(dir);
}

}  // namespace
