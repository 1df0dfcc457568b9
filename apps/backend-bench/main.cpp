// backend-bench: load clients for the game backend's coin requests; prints throughput and latency as JSON.
#include <httplib.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "server/backend/Secrets.h"
#include "server/backend/server/BackendOptions.h"

using nlohmann::json;

namespace {

struct Target {
    std::string host;
    int port = 0;
};

bool ParseUrl(const std::string& url, Target& t) {
    const std::string prefix = "http://";
    if (url.rfind(prefix, 0) != 0) {
        return false;
    }
    const std::string rest = url.substr(prefix.size());
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    t.host = rest.substr(0, colon);
    t.port = std::atoi(rest.substr(colon + 1).c_str());
    return t.port > 0;
}

// Moves the value of rank p * size to its sorted place without sorting the whole list. With 8
// values, p 0.50 picks index 4, the fifth smallest; p 1.0 gives 8, which the min lowers to 7, the
// largest. Reordering v does not disturb later calls, since they need only the same set of values.
// An empty v gives 0.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) {
        return 0;
    }
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(i), v.end());
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    std::string url;
    std::string database;
    int clients = 8;
    double seconds = 5;
    bool shared = false;
    CLI::App app{
        "backend-bench: load clients for the game backend. Each client logs in and sends coin requests (a "
        "stake,\n"
        "then its payout) as fast as answers come; prints requests per second and latency percentiles as "
        "JSON.\n"
        "Give --url of a running server, or --database to run the service here on a free HTTP port."};
    app.add_option("--url", url, "A running backend, http://HOST:PORT");
    app.add_option("--database", database,
                   "Run the service here on this store (a SQLite path or postgresql://...)");
    app.add_option("--clients", clients, "Load clients, each on its own connection")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--seconds", seconds, "How long to send")
        ->check(CLI::Range(0.1, 3600.0))
        ->capture_default_str();
    app.add_flag("--shared", shared, "All clients change one player's balance (default: one player each)");
    CLI11_PARSE(app, argc, argv);
    if (url.empty() == database.empty()) {
        std::cerr << "backend-bench: give either --url or --database (see --help)\n";
        return 2;
    }

    std::unique_ptr<backend::RunningBackend> local;
    if (!database.empty()) {
        backend::BackendOptions options;
        options.http = "127.0.0.1:0";
        // Every load client is a new device from this one address.
        options.service.newDevicesPerAddressHour = 0;
        options.database = database;
        local = std::make_unique<backend::RunningBackend>(options, nullptr);
        std::string error;
        if (!local->Start(error)) {
            std::cerr << "backend-bench: " << error << "\n";
            return 1;
        }
        url = "http://127.0.0.1:" + std::to_string(local->port());
    }
    Target target;
    if (!ParseUrl(url, target)) {
        std::cerr << "backend-bench: --url must be http://HOST:PORT\n";
        return 2;
    }

    std::string loginError;
    auto login = [&](httplib::Client& c, std::string& token) {
        const json body{{"device", backend::RandomHex(32)}, {"name", "bench"}};
        auto r = c.Post("/login", body.dump(), "application/json");
        if (!r || (r->status != 200 && r->status != 201)) {
            loginError = r ? r->body : httplib::to_string(r.error());
            return false;
        }
        token = json::parse(r->body)["token"].get<std::string>();
        return true;
    };
    std::string sharedToken;
    if (shared) {
        httplib::Client c(target.host, target.port);
        if (!login(c, sharedToken)) {
            std::cerr << "backend-bench: cannot log in at " << url << "\n";
            return 1;
        }
    }

    std::mutex mutex;
    std::vector<double> latencies;
    std::map<std::string, int64_t> failures;  // what went wrong, how often
    std::atomic<int64_t> errors{0};
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::thread> threads;
    const std::string run = backend::RandomHex(4);
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client c(target.host, target.port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            std::string token = sharedToken;
            if (!shared && !login(c, token)) {
                ++errors;
                std::lock_guard lock(mutex);
                ++failures["login: " + loginError];
                return;
            }
            const httplib::Headers headers{{"Authorization", "Bearer " + token}};
            std::vector<double> mine;
            while (!go) {
                std::this_thread::yield();
            }
            for (int64_t i = 0; !stop; ++i) {
                const std::string match = run + "-" + std::to_string(t) + "-" + std::to_string(i / 2);
                const json body{{"amount", i % 2 == 0 ? -10 : 20},
                                {"reason", i % 2 == 0 ? "stake" : "payout"},
                                {"match", match},
                                {"request", match + (i % 2 == 0 ? "s" : "p")}};
                const auto start = std::chrono::steady_clock::now();
                auto r = c.Post("/coins", headers, body.dump(), "application/json");
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                if (!r || r->status != 200) {
                    ++errors;
                    std::lock_guard lock(mutex);
                    ++failures[r ? std::to_string(r->status) + " " + r->body.substr(0, 80)
                                 : std::string(httplib::to_string(r.error()))];
                    continue;
                }
                mine.push_back(ms);
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // logins done
    const auto started = std::chrono::steady_clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) {
        t.join();
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const size_t count = latencies.size();
    json out{{"url", url},
             {"store", database.empty() ? "remote" : backend::RedactedDatabase(database)},
             {"clients", clients},
             {"shared_balance", shared},
             {"requests", count},
             {"errors", errors.load()},
             {"seconds", elapsed},
             {"requests_per_second", double(count) / elapsed},
             {"p50_ms", Percentile(latencies, 0.50)},
             {"p99_ms", Percentile(latencies, 0.99)},
             {"max_ms", Percentile(latencies, 1.0)},
             {"failures", failures}};
    std::cout << out.dump(2) << "\n";
    if (local) {
        local->Stop();
    }
    return errors.load() == 0 ? 0 : 1;
}
