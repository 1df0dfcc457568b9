/*
 * Runs a binary as a child whose standard output and error go to files in a temporary directory
 * owned by the object, so a test can read them while the child runs or after it ends. The
 * constructor forks and executes; the waiting methods then poll, checking the exit and rereading
 * the files. Reap alone records the end, in reaped_ and status_, and signals are sent only while
 * it has not. RunBinary strings these steps together for a test that just wants the result.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

using Steady = std::chrono::steady_clock;
constexpr milliseconds kPollInterval{1};

// Reads from the offset to the present end of the file. A file that cannot be opened reads as
// empty, the same as one with nothing in it.
std::string ReadFrom(const std::string& path, std::size_t offset = 0) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test's environment with the options' changes, as "NAME=value" strings.
std::vector<std::string> ChildEnvironment(const RunOptions& options) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string item = *entry;
        // Only the first equals sign splits, so "A=b=c" is the name A with the value "b=c".
        const std::size_t equals = item.find('=');
        if (equals != std::string::npos) {
            env[item.substr(0, equals)] = item.substr(equals + 1);
        }
    }
    // Removals come before additions, so a name in both lists ends up set.
    for (const std::string& name : options.unsetEnv) {
        env.erase(name);
    }
    for (const auto& [name, value] : options.setEnv) {
        env[name] = value;
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : env) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// The pointers lead into the given strings, which must stay alive and unchanged until execve. The
// closing null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// Close-on-exec keeps these descriptors out of the new program; the copies dup2 makes in the child
// do not inherit that flag and stay open.
int OpenOrThrow(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    }
    return fd;
}

}  // namespace

std::string BuiltBinary(const std::string& name) {
    return std::string(BG_BIN_DIR) + "/" + name;
}

std::string CommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        line += (line.empty() ? "" : " ") + arg;
    }
    return line;
}

ChildProcess::ChildProcess(const std::string& binary, const std::vector<std::string>& args,
                           const RunOptions& options) {
    std::vector<std::string> command{binary};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> argv = Pointers(command);
    std::vector<char*> envp = Pointers(env);
    // Everything the child needs is made before the fork: between fork and exec it may only make system
    // calls.
    const std::string failure = "cannot start " + binary + "\n";
    const char* workingDir = options.workingDir.empty() ? nullptr : options.workingDir.c_str();

    std::string inputPath = "/dev/null";
    if (!options.input.empty()) {
        inputPath = dir_ / "stdin";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened for reading below.
        std::ofstream(inputPath, std::ios::binary) << options.input;
    }
    const int in = OpenOrThrow(inputPath, O_RDONLY);
    const int out = OpenOrThrow(dir_ / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
    const int err = OpenOrThrow(dir_ / "stderr", O_WRONLY | O_CREAT | O_TRUNC);
    const bool merge = options.mergeOutput;

    pid_ = fork();
    if (pid_ == 0) {
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        // When merged, both streams share one open file and so one write position. Opening the
        // same file twice would give two positions, and the streams would overwrite each other.
        dup2(merge ? out : err, STDERR_FILENO);
        // An ignored signal and the signal mask both survive execve, so the child would otherwise
        // inherit whatever the test had set.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &byDefault, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The directory changes first, so a relative binary path is looked up from the new one. A
        // failed chdir and a failed execve both fall through to the message.
        if (workingDir == nullptr || chdir(workingDir) == 0) {
            execve(binary.c_str(), argv.data(), envp.data());
        }
        const ssize_t ignored = write(STDERR_FILENO, failure.data(), failure.size());
        (void)ignored;
        // _exit skips the exit handlers and the buffered output that fork copied from the test.
        _exit(127);
    }
    // Saved at once, because the close calls may change errno.
    const int forkError = errno;
    close(in);
    close(out);
    close(err);
    if (pid_ < 0) {
        throw std::system_error(forkError, std::generic_category(), "cannot fork for " + binary);
    }
}

// This body runs before the members are destroyed, so the child is gone before its directory is.
ChildProcess::~ChildProcess() {
    if (!Exited()) {
        Kill();
    }
}

std::string ChildProcess::Output() const {
    return ReadFrom(dir_ / "stdout");
}

std::string ChildProcess::Errors() const {
    return ReadFrom(dir_ / "stderr");
}

// Searches the whole output from its start, whatever ReadLine has consumed. A timeout of zero
// still looks once.
bool ChildProcess::WaitForOutput(const std::string& text, milliseconds timeout) {
    const auto until = Steady::now() + timeout;
    for (;;) {
        // Read the output after checking for the exit, so that what it wrote before exiting is seen.
        const bool exited = Exited();
        if (Output().find(text) != std::string::npos) {
            return true;
        }
        if (exited || Steady::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool ChildProcess::ReadLine(std::string& line, milliseconds timeout) {
    const auto until = Steady::now() + timeout;
    for (;;) {
        const bool exited = Exited();
        const std::string rest = ReadFrom(dir_ / "stdout", lineOffset_);
        const std::size_t newline = rest.find('\n');
        // Text without a newline may still be growing, so it counts as a line only once the child
        // has exited.
        if (newline != std::string::npos || (exited && !rest.empty())) {
            line = rest.substr(0, newline);
            // With "two\nthree" left after the exit, the first call moves on by 4 and returns
            // "two", the next by 5 and returns "three"; then nothing is left and the answer is
            // false.
            lineOffset_ += newline == std::string::npos ? rest.size() : newline + 1;
            return true;
        }
        if (exited || Steady::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

void ChildProcess::Signal(int signal) {
    // Once reaped, the pid may be given to another process, so it must not be signalled.
    if (!Exited()) {
        kill(pid_, signal);
    }
}

int ChildProcess::WaitExit(milliseconds timeout) {
    const auto until = Steady::now() + timeout;
    while (!Exited()) {
        if (Steady::now() >= until) {
            return -1;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return ExitCode();
}

int ChildProcess::Kill() {
    if (!Exited()) {
        kill(pid_, SIGKILL);
        // Blocking is fine here, as SIGKILL cannot be caught or ignored. A child that had already
        // ended keeps its own exit code.
        Reap(true);
    }
    return ExitCode();
}

// Asking also reaps a child that has ended, which is why this is not const.
bool ChildProcess::Exited() {
    return reaped_ || Reap(false);
}

// Gives 0 until the end has been recorded, even if a signal has already ended the child.
int ChildProcess::termSignal() const {
    return reaped_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

bool ChildProcess::Reap(bool block) {
    int status = 0;
    pid_t got;
    do {
        // Without blocking, waitpid returns 0 while the child runs, which leaves reaped_ false.
        got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) {
        reaped_ = true;
        status_ = status;
    }
    return reaped_;
}

int ChildProcess::ExitCode() const {
    if (!reaped_) {
        return -1;
    }
    // A child ended by SIGTERM, 15, gives 143.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

RunResult RunBinary(const std::string& binary, const std::vector<std::string>& args,
                    const RunOptions& options) {
    ChildProcess child(binary, args, options);
    RunResult result;
    result.exitCode = child.WaitExit(options.timeout);
    if (result.exitCode < 0) {
        result.timedOut = true;
        // Normally 137, from SIGKILL. A child that ends by itself just before the kill keeps its
        // own code, while timedOut stays true.
        result.exitCode = child.Kill();
    }
    result.termSignal = child.termSignal();
    result.out = child.Output();
    result.err = child.Errors();
    return result;
}

}  // namespace testsupport
