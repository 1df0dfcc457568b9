#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace testsupport {

using std::chrono::milliseconds;

// How to start a binary, besides its arguments.
struct RunOptions {
    std::string input;  // its standard input; empty: nothing to read
    std::map<std::string, std::string>
        setEnv;                         // added to the test's own environment, replacing any same name
    std::vector<std::string> unsetEnv;  // taken out of it
    std::string workingDir;             // empty: the test's own
    bool mergeOutput = false;           // standard error into standard output, in order (like 2>&1)
    milliseconds timeout = std::chrono::minutes(5);  // Run only: the child is killed by pid after this long
};

struct RunResult {
    int exitCode = -1;  // its exit status; 128 + the signal when a signal ended it; 127 when it did not start
    int termSignal = 0;  // the signal that ended it; 0 when it exited
    bool timedOut = false;
    std::string out;  // standard output (and standard error when merged)
    std::string err;  // standard error
};

// The path of a binary of this build (build/bin).
std::string BuiltBinary(const std::string& name);

// Arguments joined by spaces, for a failure message.
std::string CommandLine(const std::vector<std::string>& args);

// Runs a binary to its end, or kills it by pid after the timeout (then `timedOut`, with the output so far).
RunResult RunBinary(const std::string& binary, const std::vector<std::string>& args = {},
                    const RunOptions& options = {});

// A child process running beside the test. Its output goes to files, so a chatty child never stalls on a full
// pipe while the test is busy elsewhere. A child still running when the object goes is killed by pid and
// reaped.
class ChildProcess {
public:
    explicit ChildProcess(const std::string& binary, const std::vector<std::string>& args = {},
                          const RunOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::string Output() const;  // standard output so far (with standard error when merged)
    std::string Errors() const;  // standard error so far

    // Whether standard output holds `text` within the time.
    bool WaitForOutput(const std::string& text, milliseconds timeout = std::chrono::seconds(60));
    // The next line of standard output, without its newline; false at its end or when none comes in time.
    bool ReadLine(std::string& line, milliseconds timeout = std::chrono::seconds(60));

    void Signal(int signal);
    // Its exit code (128 + the signal when a signal ended it), or -1 when it still runs after the time.
    int WaitExit(milliseconds timeout = std::chrono::seconds(60));
    // SIGKILL by pid, then reaped; returns as WaitExit.
    int Kill();
    bool Exited();
    int termSignal() const;

private:
    bool Reap(bool block);
    int ExitCode() const;

    TempDir dir_{"bg-child"};
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::size_t lineOffset_ = 0;  // how far ReadLine has read standard output
};

}  // namespace testsupport
