// room-bench: load on a running room server. N pairs of clients, each pair in its own room,
// each client raising R events a second at the other for S seconds; one JSON line of results.
#include <httplib.h>
#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/room/EnetClient.h"
#include "platform/room/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

constexpr std::uint8_t kBenchEvent = 1;

// One client of a pair and what it has seen of its partner's events.
struct BenchClient : room::RoomListener {
    room::EnetClient client;
    BenchClient* partner = nullptr;
    std::int64_t nextSeq = 0;      // next sequence number to send
    std::int64_t sent = 0;         // events that left for the partner
    std::int64_t expectedSeq = 0;  // next sequence number expected from the partner
    std::int64_t received = 0;
    std::int64_t outOfOrder = 0;
    std::int64_t nextSendUs = 0;
    std::vector<std::int64_t>* latencies = nullptr;
    bool playing = true;  // false when its pair never met: it sends nothing

    BenchClient() { client.AddListener(this); }
    ~BenchClient() override { client.RemoveListener(this); }

    void OnEvent(const room::EventData& e) override {
        if (e.code != kBenchEvent || e.content.size() != 2)
            return;
        const std::int64_t seq = e.content[0].AsInt();
        const std::int64_t sentUs = e.content[1].AsInt();
        latencies->push_back(NowUs() - sentUs);
        ++received;
        if (seq != expectedSeq)
            ++outOfOrder;
        expectedSeq = seq + 1;
    }
};

struct Pair {
    std::unique_ptr<BenchClient> a;
    std::unique_ptr<BenchClient> b;
    std::string room;
    bool connected = false;  // both clients connected
};

struct ThreadResult {
    std::int64_t connected = 0;  // clients that connected
    std::int64_t failed = 0;     // clients that did not connect, or whose pair never met
    std::int64_t pairsMet = 0;
    std::int64_t connectUs = 0;  // until the last client of this share connected
    std::int64_t drainUs = 0;  // from the end of the sending until the last event arrived (or the wait ended)
    std::int64_t sent = 0;
    std::int64_t received = 0;
    std::int64_t outOfOrder = 0;
    std::vector<std::int64_t> latencies;
    std::string error;
};

// A session token of a new player of the backend at `url` (http://HOST:PORT), as the game logs in; empty when
// the login fails.
std::string LogIn(const std::string& url, const std::string& device) {
    httplib::Client http(url);
    http.set_read_timeout(30, 0);
    const nlohmann::json body = {{"device", device}, {"name", "bench"}};
    const httplib::Result r = http.Post("/login", body.dump(), "application/json");
    if (!r || (r->status != 200 && r->status != 201))
        return "";
    const nlohmann::json answer = nlohmann::json::parse(r->body, nullptr, false);
    return answer.is_object() ? answer.value("token", "") : "";
}

// Runs one share of the pairs: set-up, the timed sending, and the drain. With a backend each client logs in
// first and says hello with its session token.
void RunShare(std::vector<Pair>& pairs, const room::ConnectSettings& base, const std::string& backend,
              int rate, int seconds, int drainMs, std::atomic<int>& readyCount,
              const std::atomic<std::int64_t>& startUs, ThreadResult& out) {
    std::vector<BenchClient*> all;
    for (Pair& p : pairs) {
        p.a->partner = p.b.get();
        p.b->partner = p.a.get();
        all.push_back(p.a.get());
        all.push_back(p.b.get());
    }
    // Every login first, so that no connection waits unserviced behind the others' logins.
    std::vector<std::string> tokens(all.size());
    for (std::size_t i = 0; i < all.size() && !backend.empty(); ++i)
        tokens[i] = LogIn(backend, "room-bench-device-" + std::to_string(getpid()) + "-" +
                                       std::to_string(reinterpret_cast<std::uintptr_t>(all[i])));
    for (std::size_t i = 0; i < all.size(); ++i) {
        BenchClient* c = all[i];
        c->latencies = &out.latencies;
        room::ConnectSettings s = base;
        s.nickName = "bench";
        s.sessionToken = tokens[i];
        c->client.Connect(s);
    }
    auto serviceAll = [&] {
        for (BenchClient* c : all)
            c->client.Service();
    };
    auto waitFor = [&](const std::function<bool()>& done, int timeoutMs) {
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (Clock::now() > until)
                return false;
            serviceAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    auto allOf = [&](const std::function<bool(BenchClient&)>& f) {
        return std::all_of(all.begin(), all.end(), [&](BenchClient* c) { return f(*c); });
    };

    // Set-up: connect, the first of each pair creates the room, the second joins it.
    const std::int64_t connectStartUs = NowUs();
    auto settled = [](BenchClient& c) {
        return c.client.IsConnectedAndReady() || c.client.State() == room::ClientState::Disconnected;
    };
    waitFor([&] { return allOf(settled); }, 30000);
    out.connectUs = NowUs() - connectStartUs;
    for (BenchClient* c : all)
        c->client.IsConnectedAndReady() ? ++out.connected : ++out.failed;
    if (out.failed > 0)
        out.error = std::to_string(out.failed) + " clients did not connect";
    // Pairs of which a client failed still count what the others do.
    room::RoomOptions options;
    options.maxPlayers = 2;
    for (Pair& p : pairs)
        p.connected = p.a->client.IsConnectedAndReady() && p.b->client.IsConnectedAndReady();
    auto ready = [](Pair& p) { return p.connected; };
    for (Pair& p : pairs) {
        if (ready(p))
            p.a->client.CreateRoom(p.room, options);
    }
    waitFor(
        [&] {
            return std::all_of(pairs.begin(), pairs.end(), [&](Pair& p) {
                return !ready(p) || p.a->client.InRoom() || p.a->client.State() != room::ClientState::Joining;
            });
        },
        30000);
    for (Pair& p : pairs) {
        if (ready(p) && p.a->client.InRoom())
            p.b->client.JoinRoom(p.room);
    }
    auto met = [](Pair& p) {
        return p.b->client.InRoom() && p.a->client.CurrentRoom() &&
               p.a->client.CurrentRoom()->PlayerCount() == 2;
    };
    waitFor(
        [&] {
            return std::all_of(pairs.begin(), pairs.end(), [&](Pair& p) {
                const bool bGaveUp =
                    p.b->client.State() != room::ClientState::Joining && !p.b->client.InRoom();
                return met(p) || !p.a->client.InRoom() || bGaveUp;
            });
        },
        30000);
    for (Pair& p : pairs) {
        if (met(p)) {
            ++out.pairsMet;
        } else {
            p.a->playing = false;
            p.b->playing = false;
        }
    }
    const std::int64_t unmet = static_cast<std::int64_t>(pairs.size()) - out.pairsMet;
    if (unmet > 0 && out.error.empty())
        out.error = std::to_string(unmet) + " pairs did not meet";

    // Everyone starts together once every share is ready.
    ++readyCount;
    while (startUs.load() == 0) {
        serviceAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::int64_t begin = startUs.load();
    const std::int64_t intervalUs = 1000000 / std::max(rate, 1);
    // Spread the clients' sending over the interval, so that the load is even.
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i]->nextSendUs =
            begin + static_cast<std::int64_t>((i * 7919) % static_cast<std::size_t>(intervalUs));
    }
    const std::int64_t perClient = static_cast<std::int64_t>(rate) * seconds;
    std::size_t done = 0;
    for (BenchClient* c : all) {
        if (!c->playing) {
            c->nextSeq = perClient;
            ++done;
        }
    }
    while (done < all.size()) {
        const std::int64_t now = NowUs();
        for (BenchClient* c : all) {
            if (c->nextSeq < perClient && now >= c->nextSendUs) {
                if (c->client.RaiseEvent(kBenchEvent, {room::Value(c->nextSeq), room::Value(NowUs())})) {
                    ++out.sent;
                    ++c->sent;
                }
                // A refused send still uses its slot: the count is what left, the schedule stays.
                if (++c->nextSeq == perClient)
                    ++done;
                c->nextSendUs += intervalUs;
            }
            c->client.Service();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Drain: what is on its way still counts. After a burst of losses the transport's retransmissions back
    // off to seconds apart, so an event can be late by far more than the path's delay and still arrive; only
    // one that has not come when the wait ends, to a client still connected or not, counts as lost.
    const std::int64_t drainStartUs = NowUs();
    waitFor(
        [&] {
            return std::all_of(all.begin(), all.end(), [](BenchClient* c) {
                return c->received >= c->partner->sent || !c->client.InRoom();
            });
        },
        drainMs);
    out.drainUs = NowUs() - drainStartUs;
    for (BenchClient* c : all) {
        out.received += c->received;
        out.outOfOrder += c->outOfOrder;
        c->client.Disconnect();
    }
}

double Percentile(std::vector<std::int64_t>& sorted, double q) {
    if (sorted.empty())
        return 0.0;
    const std::size_t index =
        std::min(sorted.size() - 1, static_cast<std::size_t>(q * (sorted.size() - 1) + 0.5));
    return static_cast<double>(sorted[index]) / 1000.0;
}

}  // namespace

// The room clients' log, each distinct line once: thousands of clients failing alike would
// otherwise print thousands of lines. Repeats are counted and told at the end.
class OnceEachLog {
public:
    OnceEachLog() {
        room::SetLogSink([this](room::LogLevel level, const std::string& text) {
            std::lock_guard lock(mutex_);
            if (++seen_[text] == 1)
                std::fprintf(stderr, "[room %s] %s\n", room::ToString(level), text.c_str());
        });
    }
    ~OnceEachLog() { room::SetLogSink({}); }
    void PrintRepeats() {
        std::lock_guard lock(mutex_);
        for (const auto& [text, count] : seen_) {
            if (count > 1)
                std::fprintf(stderr, "room-bench: %lld times in all: %s\n", static_cast<long long>(count),
                             text.c_str());
        }
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::int64_t> seen_;
};

int main(int argc, char** argv) {
    std::string server = "127.0.0.1:5055";
    int pairs = 10;
    int rate = 10;
    int seconds = 10;
    int threads = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    std::string appId = "room-bench";
    std::string version = "bench";

    CLI::App app{
        "room-bench: connects N pairs of clients to a running boardgames-server, each pair in its own\n"
        "room, each client raising R events a second at the other for S seconds, then prints one JSON line:\n"
        "{\"pairs\":N,\"connected\":n,\"failed\":n,\"pairs_met\":n,\"connect_ms\":x,\"sent\":n,\"received\":"
        "n,\"lost\":n,\"out_of_order\":n,\"drain_ms\":x,\"latency_ms\":{\"min\":x,\"p50\":x,"
        "\"p99\":x,\"max\":x}}\n"
        "(drain_ms: how long after the sending the last event took to arrive; lost: events that had not "
        "arrived "
        "when the drain ended)"};
    app.add_option("--server", server, "Room server address, HOST:PORT")->capture_default_str();
    app.add_option("--pairs", pairs, "Pairs of clients (one room each)")
        ->check(CLI::Range(1, 2000))
        ->capture_default_str();
    app.add_option("--rate", rate, "Events a second from each client")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--seconds", seconds, "How long the clients send")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--threads", threads, "Threads that run the clients")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    int connectTimeoutMs = 20000;
    int disconnectTimeoutMs = 20000;
    app.add_option("--disconnect-timeout-ms", disconnectTimeoutMs,
                   "Silence from the server after which a client counts its connection as lost")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option("--connect-timeout-ms", connectTimeoutMs, "How long a client may take to connect")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    int drainMs = 30000;
    app.add_option(
           "--drain-ms", drainMs,
           "How long after the sending events still on their way may take to arrive before they count "
           "as lost")
        ->check(CLI::Range(0, 600000))
        ->capture_default_str();
    app.add_option("--app-id", appId, "Application id the clients use")->capture_default_str();
    app.add_option("--game-version", version, "Game version the clients use")->capture_default_str();
    std::string backend;
    app.add_option(
        "--backend", backend,
        "The server's game backend, http://HOST:PORT: each client logs in as a new player there and "
        "says hello with its session token (a server with a backend refuses hellos without one)");
    CLI11_PARSE(app, argc, argv);
    OnceEachLog log;

    room::SetLogLevel(room::LogLevel::Warning);
    room::ConnectSettings base;
    base.serverAddress = server;
    base.appId = appId;
    base.gameVersion = version;
    base.connectTimeoutMs = connectTimeoutMs;
    base.disconnectTimeoutMs = disconnectTimeoutMs;

    threads = std::min(threads, pairs);
    std::vector<std::vector<Pair>> shares(threads);
    const std::string prefix = "bench-" + std::to_string(getpid()) + "-";
    for (int i = 0; i < pairs; ++i) {
        Pair p;
        p.a = std::make_unique<BenchClient>();
        p.b = std::make_unique<BenchClient>();
        p.room = prefix + std::to_string(i);
        shares[i % threads].push_back(std::move(p));
    }
    std::vector<ThreadResult> results(threads);
    std::atomic<int> ready{0};
    std::atomic<std::int64_t> start{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(RunShare, std::ref(shares[t]), std::cref(base), std::cref(backend), rate,
                             seconds, drainMs, std::ref(ready), std::cref(start), std::ref(results[t]));
    }
    while (ready.load() < threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    start = NowUs() + 100000;
    for (std::thread& w : workers)
        w.join();

    ThreadResult total;
    for (ThreadResult& r : results) {
        total.connected += r.connected;
        total.failed += r.failed;
        total.pairsMet += r.pairsMet;
        total.connectUs = std::max(total.connectUs, r.connectUs);
        total.drainUs = std::max(total.drainUs, r.drainUs);
        total.sent += r.sent;
        total.received += r.received;
        total.outOfOrder += r.outOfOrder;
        total.latencies.insert(total.latencies.end(), r.latencies.begin(), r.latencies.end());
        if (!r.error.empty() && total.error.empty())
            total.error = r.error;
    }
    // Whatever happened, what was measured is reported; a failed set-up also says so and exits 1.
    log.PrintRepeats();
    // Each thread counted its own clients; the line tells them all.
    const std::string notConnected = " clients did not connect";
    if (total.failed > 0 && total.error.ends_with(notConnected))
        total.error = std::to_string(total.failed) + notConnected;
    if (!total.error.empty())
        std::fprintf(stderr, "room-bench: %s (server %s)\n", total.error.c_str(), server.c_str());
    std::sort(total.latencies.begin(), total.latencies.end());
    std::printf(
        "{\"pairs\":%d,\"connected\":%lld,\"failed\":%lld,\"pairs_met\":%lld,\"connect_ms\":%.1f,"
        "\"sent\":%lld,\"received\":%lld,\"lost\":%lld,\"out_of_order\":%lld,\"drain_ms\":%.1f,"
        "\"latency_ms\":{\"min\":%.3f,\"p50\":%.3f,\"p99\":%.3f,\"max\":%.3f}}\n",
        pairs, static_cast<long long>(total.connected), static_cast<long long>(total.failed),
        static_cast<long long>(total.pairsMet), static_cast<double>(total.connectUs) / 1000.0,
        static_cast<long long>(total.sent), static_cast<long long>(total.received),
        static_cast<long long>(std::max<std::int64_t>(total.sent - total.received, 0)),
        static_cast<long long>(total.outOfOrder), static_cast<double>(total.drainUs) / 1000.0,
        total.latencies.empty() ? 0.0 : static_cast<double>(total.latencies.front()) / 1000.0,
        Percentile(total.latencies, 0.50), Percentile(total.latencies, 0.99),
        total.latencies.empty() ? 0.0 : static_cast<double>(total.latencies.back()) / 1000.0);
    std::fflush(stdout);
    return total.error.empty() ? 0 : 1;
}
