// Applies coin additions to a profile database one by one and reports each acknowledged one on stdout, so a
// test can kill it at any point and compare the stored balance with what was acknowledged.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/shell/ProfileStore.h"
#include "platform/shell/SqliteProfileBackend.h"

// Exit codes tell the failures apart: 2 when the database can't be opened or loaded, 3 when an
// addition is still waiting for its answer.
int main(int argc, char** argv) {
    CLI::App app{
        "Adds coins to a profile database, printing \"ack N\" after each addition the database committed."};
    std::string db;
    int adds = 0;
    int64_t amount = 1;
    bool hold = false;
    app.add_option("--db", db, "profile database file")->required();
    app.add_option("--adds", adds, "additions to make; 0 keeps adding until killed")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--amount", amount, "coins per addition")->check(CLI::PositiveNumber);
    app.add_flag("--hold", hold, "after the additions, print \"done\" and wait to be killed");
    CLI11_PARSE(app, argc, argv);

    engine::Log::SetEcho(false);
    std::string error;
    auto backend = shell::SqliteProfileBackend::Open(db, error);
    if (!backend) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    ProfileStore store;
    bool loaded = false;
    // The callback sets a local that is read on the next line, so the load has to answer before
    // Open returns; a later answer would count as a failed load.
    store.Open(std::move(backend), {}, [&](bool ok, const std::string&) { loaded = ok; });
    if (!loaded) {
        std::fprintf(stderr, "cannot load the profile\n");
        return 2;
    }
    std::printf("start %lld\n", static_cast<long long>(store.GetCoins()));
    // Output to a pipe is buffered in the process, and a SIGKILL discards that buffer, so every
    // line is flushed as soon as it is printed.
    std::fflush(stdout);
    for (int i = 1; adds == 0 || i <= adds; ++i) {
        store.AddCoins(amount);
        // An ack may go out only once no request is pending; printed earlier, it would promise
        // coins that the database might not hold after a kill.
        if (store.pendingRequests() != 0) {
            std::fprintf(stderr, "addition %d was not acknowledged\n", i);
            return 3;
        }
        std::printf("ack %d\n", i);
        std::fflush(stdout);
    }
    if (hold) {
        std::printf("done\n");
        std::fflush(stdout);
        for (;;) {
            // pause returns after a signal handler has run, hence the loop.
            pause();
        }
    }
    return 0;
}
