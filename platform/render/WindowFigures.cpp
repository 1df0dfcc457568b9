#include "platform/render/WindowFigures.h"

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <numeric>

namespace render {
namespace {

double Ms(WindowFigures::Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Summary {
    double mean = 0, p99 = 0;
};

Summary Summarise(std::vector<double> ms) {
    Summary s;
    if (ms.empty()) {
        return s;
    }
    std::sort(ms.begin(), ms.end());
    s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    s.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
    return s;
}

}  // namespace

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double PeakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void WindowFigures::FirstFrame() {
    if (drawnFirst_) {
        return;
    }
    drawnFirst_ = true;
    firstFrame_ = Steady::now();
    firstFrameMs_ = Ms(firstFrame_ - started_);
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    firstFrameUnixNs_ = static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void WindowFigures::Frame(Steady::duration work, bool drew) {
    ++frames_;
    const auto now = Steady::now();
    if (drew) {
        ++drawn_;
        drawnWorkMs_.push_back(Ms(work));
        if (lastDrew_) {
            intervalMs_.push_back(Ms(now - lastDrawn_));
        }
        lastDrawn_ = now;
    }
    lastDrew_ = drew;
    Tick();
}

void WindowFigures::Tick() {
    if (!settled_ && drawnFirst_ &&
        std::chrono::duration<double>(Steady::now() - firstFrame_).count() >= kSettleSeconds) {
        settled_ = true;
        settledAt_ = Steady::now();
        settledCpu_ = ProcessCpuSeconds();
    }
}

void WindowFigures::Print(std::FILE* out, const std::string& what, const std::string& renderer) {
    const Summary work = Summarise(drawnWorkMs_);
    const Summary interval = Summarise(intervalMs_);
    std::fprintf(out, "%s, renderer %s\n", what.c_str(), renderer.c_str());
    std::fprintf(out, "start-up to first drawn frame: %.1f ms\n", firstFrameMs_);
    std::fprintf(out, "first frame at unix ns: %lld\n", firstFrameUnixNs_);
    std::fprintf(out, "frames: %zu, drawn %zu; work per drawn frame: mean %.2f ms, p99 %.2f ms\n", frames_,
                 drawn_, work.mean, work.p99);
    std::fprintf(out, "between drawn frames in a row: %zu, mean %.2f ms, p99 %.2f ms\n", intervalMs_.size(),
                 interval.mean, interval.p99);
    if (settled_) {
        const double wall = std::chrono::duration<double>(Steady::now() - settledAt_).count();
        const double cpu = ProcessCpuSeconds() - settledCpu_;
        std::fprintf(out, "processor after the first %.0f s: %.2f%% of a core over %.1f s\n", kSettleSeconds,
                     wall > 0 ? 100 * cpu / wall : 0.0, wall);
    } else {
        std::fprintf(out, "processor after the first %.0f s: not measured (run longer)\n", kSettleSeconds);
    }
    std::fprintf(out, "peak memory (ru_maxrss): %.1f MB\n", PeakMemoryMb());
    std::fflush(out);
}

}  // namespace render
