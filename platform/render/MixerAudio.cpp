/*
 * Plays synthesized sound clips through SDL_mixer. A worker thread makes the clips ahead of time
 * while Find makes any that are needed sooner; both store them in clips_, guarded by mutex_, and
 * Chunk turns a clip into a mixer chunk on its first use. Callers speak of voices, and ChannelFor
 * gives each voice a mixer channel, recorded both ways in channelOf_ and owner_. The voice and
 * channel tables are not covered by the mutex, so the playing methods belong on one thread.
 */
#include "platform/render/MixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/SoundSynth.h"

namespace render {
namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;

// Writes the lowest byte first whatever the machine's own byte order, as WAV requires: 2036 in
// four bytes becomes F4 07 00 00.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit WAV image in memory: the mixer converts it to the device's format as it loads it.
std::vector<uint8_t> WavImage(const std::vector<int16_t>& pcm, int rate) {
    // Two bytes a sample: 1000 samples make 2000 data bytes behind a 44-byte header. The RIFF size
    // leaves out its own first 8 bytes, hence 36 + 2000 = 2036.
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    for (char c : std::string("RIFF"))
        wav.push_back(static_cast<uint8_t>(c));
    PutLe(wav, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<uint8_t>(c));
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, 1, 2);  // mono
    PutLe(wav, static_cast<uint32_t>(rate), 4);
    PutLe(wav, static_cast<uint32_t>(rate * 2), 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    for (char c : std::string("data"))
        wav.push_back(static_cast<uint8_t>(c));
    PutLe(wav, dataBytes, 4);
    for (int16_t s : pcm)
        PutLe(wav, static_cast<uint16_t>(s), 2);
    return wav;
}

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines on stderr when there is no sound card; the reason comes back through SDL anyway,
// and a machine without sound says so in one line.
void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY)) {  // kept loaded: SDL uses the same library
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
            set(SilentAlsaError);
        }
    }
}

// Adding a half rounds to the nearest step of the mixer's 0 to 128 scale: 0.7 gives 89.6 and so
// 90. Values outside 0 to 1 are clamped.
int MixVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open(std::string& error) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device may have opened at another rate than the one asked for. Clips are made at the
    // actual rate, and ClipSeconds divides by it.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    return std::unique_ptr<MixerAudio>(new MixerAudio(rate));
}

MixerAudio::MixerAudio(int rate) : rate_(rate) {
    owner_.assign(Mix_AllocateChannels(kFirstChannels), -1);
    worker_ = std::thread([this] { Warm(); });
}

// The flag is read between clips, so the join may wait for the one being made. The worker has to
// be finished before the clips are freed, and the chunks are freed before the mixer closes.
MixerAudio::~MixerAudio() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    worker_.join();
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips_) {
        if (clip.chunk)
            Mix_FreeChunk(clip.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Synthesis runs without the lock, so other clips stay available meanwhile. working_ names the
// clip in progress; it is cleared in the same locked step that stores the clip, so a waiting Find
// wakes to find it there.
void MixerAudio::Warm() {
    // The menu's music first: it is wanted at once, and it is the longest to make.
    std::vector<std::string> names = ClipNames();
    std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == "menu_music"; });
    for (const std::string& name : names) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            if (clips_.count(name))
                continue;
            working_ = name;
        }
        std::vector<int16_t> pcm = SynthesizeClip(name, rate_);
        {
            std::lock_guard lock(mutex_);
            clips_.try_emplace(name, Clip{std::move(pcm), nullptr});
            working_.clear();
        }
        made_.notify_all();
    }
}

const MixerAudio::Clip* MixerAudio::Find(const std::string& name) const {
    {
        std::unique_lock lock(mutex_);
        // A clip the worker is making now is waited for rather than made twice.
        made_.wait(lock, [&] { return working_ != name; });
        if (auto it = clips_.find(name); it != clips_.end())
            return &it->second;
    }
    // Not reached by the worker yet: made here, and the worker then skips it.
    std::vector<int16_t> pcm = SynthesizeClip(name, rate_);
    std::lock_guard lock(mutex_);
    // The worker may have begun the same clip after the lock was released above. try_emplace keeps
    // whichever was stored first, and both callers end up with that one.
    return &clips_.try_emplace(name, Clip{std::move(pcm), nullptr}).first->second;
}

bool MixerAudio::ClipReady(const std::string& clip) const {
    std::lock_guard lock(mutex_);
    return clips_.count(clip) > 0;
}

// Returns null for a clip without samples or one the mixer cannot load. A failed load is not
// remembered, so the next call tries again.
Mix_Chunk* MixerAudio::Chunk(const std::string& name) {
    const Clip* found = Find(name);
    if (found->pcm.empty()) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    Clip& clip = clips_.at(name);
    if (!clip.chunk) {
        std::vector<uint8_t> wav = WavImage(clip.pcm, rate_);
        // The mixer makes its own converted copy, so the local WAV image may go once this returns.
        // The final 1 has the mixer close the memory stream.
        clip.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!clip.chunk) {
            engine::Log::Warning("cannot load sound \"" + name + "\": " + Mix_GetError());
        }
    }
    return clip.chunk;
}

double MixerAudio::ClipSeconds(const std::string& clip) const {
    return static_cast<double>(Find(clip)->pcm.size()) / rate_;
}

// A voice holds its channel only while both tables agree; -1 means it has none, either because it
// never played or because another voice took the channel over.
int MixerAudio::ChannelOf(int voice) const {
    auto it = channelOf_.find(voice);
    return it != channelOf_.end() && owner_[it->second] == voice ? it->second : -1;
}

bool MixerAudio::VoicePlaying(int voice) const {
    int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel);
}

int MixerAudio::ChannelFor(int voice) {
    if (int channel = ChannelOf(voice); channel >= 0) {
        return channel;
    }
    // A channel nobody owns, else one whose sound has ended, else more channels, else the first one.
    int pick = -1;
    for (int c = 0; c < static_cast<int>(owner_.size()) && pick < 0; ++c) {
        if (owner_[c] < 0)
            pick = c;
    }
    for (int c = 0; c < static_cast<int>(owner_.size()) && pick < 0; ++c) {
        if (!Mix_Playing(c))
            pick = c;
    }
    // The pool doubles from 16 to 32 and then 64, and the first new channel is picked: with 16 in
    // use that is index 16. At 64 busy channels, channel 0 is cut off instead.
    if (pick < 0 && static_cast<int>(owner_.size()) < kMaxChannels) {
        pick = static_cast<int>(owner_.size());
        owner_.resize(Mix_AllocateChannels(std::min(kMaxChannels, pick * 2)), -1);
    }
    if (pick < 0) {
        pick = 0;
    }
    Mix_HaltChannel(pick);
    // The previous owner loses its entry, so its later Stop or SetVolume cannot reach the new
    // voice's sound.
    if (owner_[pick] >= 0) {
        channelOf_.erase(owner_[pick]);
    }
    owner_[pick] = voice;
    channelOf_[voice] = pick;
    return pick;
}

void MixerAudio::Play(int voice, const std::string& clip, bool loop, float volume) {
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) {
        engine::Log::Warning("no sound clip \"" + clip + "\"");
        // Whatever the voice was playing ends too, so a missing clip gives silence instead of the
        // old sound.
        Stop(voice);
        return;
    }
    int channel = ChannelFor(voice);
    Mix_HaltChannel(channel);
    // The volume is set before playback starts, so the sound does not begin at the level left by
    // the channel's last user.
    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        engine::Log::Warning("cannot play sound \"" + clip + "\": " + Mix_GetError());
    }
}

// The voice keeps its channel after stopping, so its next Play reuses it unless ChannelFor has
// given it to another voice by then.
void MixerAudio::Stop(int voice) {
    if (int channel = ChannelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

void MixerAudio::SetVolume(int voice, float volume) {
    if (int channel = ChannelOf(voice); channel >= 0) {
        Mix_Volume(channel, MixVolume(volume));
    }
}

MixerAudio* InstallMixerAudio(engine::Engine& engine) {
    std::string error;
    std::unique_ptr<MixerAudio> audio = MixerAudio::Open(error);
    if (!audio) {
        engine::Log::Info("no sound device: " + error);
        return nullptr;
    }
    // Taken before the move, which leaves audio empty. The caller gets a plain pointer and must
    // not delete it.
    MixerAudio* installed = audio.get();
    engine.SetAudioBackend(std::move(audio));
    return installed;
}

}  // namespace render
