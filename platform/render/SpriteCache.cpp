#include "platform/render/SpriteCache.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/engine/Log.h"

namespace render {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'B', 'G', 'S', '1'};
constexpr uint32_t kLargestSide = 8192;
constexpr size_t kHeaderBytes = 24;  // magic, width, height, scale (in 1/64 of a recipe pixel), check

// This build's name: the executable's size and time. A rebuilt client does not take the pictures of another.
std::string BuildStamp() {
    struct stat st {};
    if (::stat("/proc/self/exe", &st) != 0) {
        return "";
    }
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%llx-%llx", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec));
    return stamp;
}

// A file name that is the sprite's name and nothing else: letters, digits and '_' stay, every other byte is
// written as '-' and two hex digits (a sprite name reaching us from another device cannot name a path).
std::string FileName(const SpriteCacheKey& key) {
    std::string out;
    for (unsigned char c : key.sprite) {
        if (std::isalnum(c) || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "-%02x", c);
            out += hex;
        }
    }
    return out + "@" + std::to_string(std::lround(key.scale * 64)) + ".rgba";
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

uint32_t GetU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Files are not synced (a cache): a crash may leave one whose pixels never reached the disk, which this
// check tells from the picture.
uint64_t Check(const SDL_Surface* s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x + 1 < s->w; x += 2) {
            uint64_t word;
            std::memcpy(&word, row + x * 4, sizeof word);
            h = (h ^ word) * 0x100000001b3ull;
        }
        if (s->w % 2) {
            uint32_t last;
            std::memcpy(&last, row + (s->w - 1) * 4, sizeof last);
            h = (h ^ last) * 0x100000001b3ull;
        }
    }
    return h;
}

}  // namespace

std::string PrepareSpriteCacheDir(const std::string& dataDir) {
    const std::string stamp = BuildStamp();
    if (dataDir.empty() || stamp.empty()) {
        return "";
    }
    const fs::path root = fs::path(dataDir) / "cache" / "sprites";
    std::error_code ec;
    fs::create_directories(root / stamp, ec);
    if (ec) {
        engine::Log::Warning("cannot keep sprites in " + (root / stamp).string() + ": " + ec.message());
        return "";
    }
    // Only this build reads its folder: the others' are left-overs of earlier versions.
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
        if (entry.path().filename() != stamp) {
            fs::remove_all(entry.path(), ec);
        }
    }
    return (root / stamp).string();
}

SpritePicture LoadCachedSprite(const std::string& dir, const SpriteCacheKey& key) {
    if (dir.empty()) {
        return {};
    }
    std::ifstream in(fs::path(dir) / FileName(key), std::ios::binary);
    unsigned char header[kHeaderBytes];
    if (!in || !in.read(reinterpret_cast<char*>(header), sizeof header) ||
        std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        return {};
    }
    const uint32_t w = GetU32(header + 4), h = GetU32(header + 8), scale64 = GetU32(header + 12);
    if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide || scale64 == 0 || scale64 > 64 * 64) {
        return {};
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32,
                                                    SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        return {};
    }
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) {
        ok = static_cast<bool>(in.read(static_cast<char*>(s->pixels) + y * s->pitch, w * 4));
    }
    // A short or damaged file (a crash, a full disk) is drawn again.
    const uint64_t check = GetU32(header + 16) | (static_cast<uint64_t>(GetU32(header + 20)) << 32);
    if (!ok || in.peek() != std::char_traits<char>::eof() || Check(s) != check) {
        SDL_FreeSurface(s);
        return {};
    }
    return {s, scale64 / 64.f};
}

void SaveCachedSprite(const std::string& dir, const SpriteCacheKey& key, const SpritePicture& picture) {
    SDL_Surface* s = picture.surface;
    if (dir.empty() || !s || s->format->format != SDL_PIXELFORMAT_RGBA32) {
        return;
    }
    std::string bytes(kMagic, sizeof kMagic);
    PutU32(bytes, static_cast<uint32_t>(s->w));
    PutU32(bytes, static_cast<uint32_t>(s->h));
    PutU32(bytes, static_cast<uint32_t>(std::lround(picture.scale * 64)));
    const uint64_t check = Check(s);
    PutU32(bytes, static_cast<uint32_t>(check));
    PutU32(bytes, static_cast<uint32_t>(check >> 32));
    bytes.reserve(kHeaderBytes + static_cast<size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y) {
        bytes.append(static_cast<const char*>(s->pixels) + y * s->pitch, static_cast<size_t>(s->w) * 4);
    }
    // Written beside and renamed: a reader sees the whole file or none. The name is the writer's own (two
    // threads, or two clients on one data directory, may keep the same sprite at once).
    const fs::path path = fs::path(dir) / FileName(key);
    const fs::path tmp = path.string() + ".tmp" + std::to_string(::getpid()) + "-" +
                         std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        ok = out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush();
    }
    std::error_code ec;
    if (ok) {
        fs::rename(tmp, path, ec);
    }
    if (!ok || ec) {
        fs::remove(tmp, ec);
        engine::Log::Warning("cannot keep sprite \"" + key.sprite + "\" in " + dir);
    }
}

}  // namespace render
