#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace render {

// What a measuring run of the window prints: start-up to the first drawn frame, the frames while something
// moved, the processor time once the start-up is over, and the peak memory. `bench/client/measure_window.sh`
// reads these lines, for the client and for a bare window alike.
class WindowFigures {
public:
    using Steady = std::chrono::steady_clock;
    // Processor time is counted from this long after the first frame: the start-up's work is over by then.
    static constexpr double kSettleSeconds = 2;

    explicit WindowFigures(Steady::time_point started) : started_(started) {}

    void FirstFrame();
    // A frame of the loop: how long its work took and whether it drew.
    void Frame(Steady::duration work, bool drew);
    // Takes the processor time at the end of the settling time (called from the loop).
    void Tick();
    void Print(std::FILE* out, const std::string& what, const std::string& renderer);

private:
    Steady::time_point started_;
    Steady::time_point firstFrame_;
    bool drawnFirst_ = false;
    double firstFrameMs_ = 0;
    long long firstFrameUnixNs_ = 0;
    std::vector<double> drawnWorkMs_;  // frames that drew
    std::vector<double> intervalMs_;   // between two drawn frames in a row
    Steady::time_point lastDrawn_;
    bool lastDrew_ = false;
    size_t frames_ = 0, drawn_ = 0;
    bool settled_ = false;
    Steady::time_point settledAt_;
    double settledCpu_ = 0;
};

// Seconds of processor time the process used so far, every thread counted.
double ProcessCpuSeconds();
// Peak resident memory of the process, in MB.
double PeakMemoryMb();

}  // namespace render
