// The helper every suite uses to run binaries: what it passes in, what it captures, and that it never leaves
// a child behind.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {
namespace {

const std::string kShell = "/bin/sh";

// Arguments that make the shell run the given text as its program.
std::vector<std::string> Script(const std::string& script) {
    return {"-c", script};
}

TEST(ChildProcessTest, RunPassesInputAndEnvironmentAndCapturesWhatComesOut) {
    // Put into the test's own environment so that unsetEnv has something to remove; without it the
    // environment case would pass even if removal did nothing.
    setenv("BG_SUPPORT_GONE", "still here", 1);
    TempDir dir("bg-support");
    struct Case {
        const char* name;
        std::string binary;
        std::vector<std::string> args;
        RunOptions options;
        int exitCode;
        std::string out;
        std::string err;
    };
    RunOptions merged;
    merged.mergeOutput = true;
    RunOptions input;
    input.input = "first\nsecond";
    RunOptions env;
    env.setEnv = {{"BG_SUPPORT_SET", "a b"}};
    env.unsetEnv = {"BG_SUPPORT_GONE"};
    RunOptions where;
    where.workingDir = dir.str();
    // The writes alternate between the streams, so the merged case shows both that the order is
    // kept and that neither stream overwrites the other.
    const std::string twoStreams = "echo out; echo err >&2; echo more";
    // The "-unset" expansion applies only to a variable that is absent, so one left empty would
    // fail. The shell's pwd -P resolves symbolic links, hence the canonical path to compare with.
    // The empty argument to echo shows as two spaces in a row.
    const std::vector<Case> cases = {
        {"streams apart", kShell, Script(twoStreams + "; exit 3"), {}, 3, "out\nmore\n", "err\n"},
        {"streams merged in order", kShell, Script(twoStreams), merged, 0, "out\nerr\nmore\n", ""},
        {"standard input", "/bin/cat", {}, input, 0, "first\nsecond", ""},
        // Without input the child reads an empty stream, not the test's own terminal.
        {"no input", "/bin/cat", {}, {}, 0, "", ""},
        {"arguments", "/bin/echo", {"two words", "", "'quoted'"}, {}, 0, "two words  'quoted'\n", ""},
        {"environment", kShell, Script("echo \"$BG_SUPPORT_SET ${BG_SUPPORT_GONE-unset}\""), env, 0,
         "a b unset\n", ""},
        {"working directory", kShell, Script("pwd -P"), where, 0,
         std::filesystem::canonical(dir.path()).string() + "\n", ""},
        {"ended by a signal", kShell, Script("kill -TERM $$"), {}, 128 + SIGTERM, "", ""},
        {"missing binary",
         dir / "no-such-tool",
         {},
         {},
         127,
         "",
         "cannot start " + (dir / "no-such-tool") + "\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunBinary(c.binary, c.args, c.options);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_FALSE(r.timedOut) << c.name;
        // In this table only the signal case lies above 128: 143 gives 15, while 127 for the
        // missing binary gives 0.
        EXPECT_EQ(r.termSignal, c.exitCode > 128 ? c.exitCode - 128 : 0) << c.name;
    }
    unsetenv("BG_SUPPORT_GONE");
}

TEST(ChildProcessTest, RunKillsAChildThatOverstaysItsTimeKeepingItsOutput) {
    RunOptions options;
    options.timeout = milliseconds(200);
    // With exec, sleep takes over the shell's own process, so the kill by pid hits it and no
    // grandchild is left running.
    const RunResult r = RunBinary(kShell, Script("echo started; exec sleep 30"), options);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.termSignal, SIGKILL);
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    EXPECT_EQ(r.out, "started\n");
}

TEST(ChildProcessTest, ABackgroundChildIsWatchedSignalledAndReaped) {
    // The shell runs its trap only after the current sleep ends, so the short sleeps keep the
    // reaction to SIGTERM quick. Waiting for "ready" makes sure the trap is in place before the
    // signal is sent.
    ChildProcess child(kShell, Script("trap 'echo stopping; exit 4' TERM; echo ready; "
                                      "while :; do sleep 0.02; done"));
    ASSERT_TRUE(child.WaitForOutput("ready")) << child.Output();
    // The child stays alive and silent, so this wait runs its full 50 ms.
    EXPECT_FALSE(child.WaitForOutput("stopping", milliseconds(50)));
    EXPECT_EQ(child.WaitExit(milliseconds(0)), -1) << "still running";
    child.Signal(SIGTERM);
    EXPECT_EQ(child.WaitExit(), 4);
    // The handler caught the signal and exited with 4, so this counts as an exit and not as an end
    // by signal.
    EXPECT_EQ(child.termSignal(), 0);
    EXPECT_EQ(child.Output(), "ready\nstopping\n");
}

TEST(ChildProcessTest, ReadLineFollowsTheOutputToItsLastUnfinishedLine) {
    // The pause lets the reader catch up with a child that is still running, where it must wait
    // for more and not report the end. The last line has no newline, so it is delivered only after
    // the exit.
    ChildProcess child(kShell, Script("echo one; sleep 0.05; printf 'two\\nthree'"));
    std::vector<std::string> lines;
    for (std::string line; child.ReadLine(line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(child.WaitExit(), 0);
}

TEST(ChildProcessTest, AChildStillRunningIsKilledByPidWhenItsObjectGoes) {
    // Kept outside the inner scope so that the process can be probed after its object is
    // destroyed.
    pid_t pid = 0;
    {
        ChildProcess child("/bin/sleep", {"30"});
        pid = child.pid();
        ASSERT_GT(pid, 0);
        // Signal 0 sends nothing and only checks that the process exists.
        EXPECT_EQ(kill(pid, 0), 0) << "running";
    }
    // A zombie would still answer this probe with 0, so the failure shows that the destructor also
    // collected the child.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "killed and reaped, not left as a zombie";
}

}  // namespace
}  // namespace testsupport
