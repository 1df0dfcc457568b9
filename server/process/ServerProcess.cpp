#include "server/process/ServerProcess.h"

#include "server/process/BackendMatchLedger.h"

#include <chrono>

#include "platform/room/Log.h"
#include "server/nodes/RoomListing.h"

namespace server::process {

namespace {

constexpr auto kStatusInterval = std::chrono::milliseconds(500);
constexpr int kLoopWaitMs = 20;

}  // namespace

ServerProcess::ServerProcess(ServerOptions options, CountersSink counters)
    : options_(std::move(options)), counters_(std::move(counters)), topology_(options_.nodes) {
    if (!counters_)
        counters_ = [](const std::string& line) { room::LogInfo(line); };
}

ServerProcess::~ServerProcess() {
    if (started_)
        Shutdown();
}

bool ServerProcess::Start(std::string* why) {
    if (!topology_.Prepare(options_.room.maxClients, why))
        return false;
    // A node alone leaves the backend to the front; a hello with no ticket never reaches its rooms.
    if (topology_.IsNode())
        options_.backend.http = "none";
    backend_ = std::make_unique<backend::RunningBackend>(
        options_.backend, [](const std::string& line) { room::LogInfo("backend: " + line); });
    if (!backend_->Start(*why)) {
        backend_.reset();
        return false;
    }
    const EnetServerSettings settings = RoomSettings();
    rooms_ = std::make_unique<EnetServer>(settings);
    started_ = true;
    if (!rooms_->Start(why) || !topology_.Start(*rooms_, settings, why)) {
        Shutdown();
        return false;
    }
    status_ = std::make_unique<StatusPublisher>(topology_.NewDirectoryConnection());
    PublishStatus();
    if (Backend())
        Backend()->SetStatusSource([status = status_.get()] { return status->Status(); });
    return true;
}

EnetServerSettings ServerProcess::RoomSettings() {
    EnetServerSettings settings = options_.room;
    if (backend_->running()) {
        // Room players are who their backend session says, not who their hello claims.
        sessions_ = std::make_shared<SessionLookups>(*backend_->service());
        settings.service.sessions = sessions_;
        // Refereed games stake and pay on the matches of this backend.
        if (backend::MatchLedger* matches = backend_->matches()) {
            settings.service.ledger = std::make_shared<BackendMatchLedger>(*matches);
        }
    }
    settings.service.router = topology_.OwnRouter();
    // The node threads copy these settings: their rooms get the same referees.
    settings.service.referees = referee::ProductReferees(options_.referees);
    return settings;
}

void ServerProcess::Run() {
    auto lastStatus = std::chrono::steady_clock::now();
    while (!stop_.load()) {
        rooms_->RunOnce(kLoopWaitMs);
        if (std::chrono::steady_clock::now() - lastStatus > kStatusInterval) {
            PublishStatus();
            lastStatus = std::chrono::steady_clock::now();
        }
        if (countersAsked_.exchange(false))
            WriteCounters();
    }
    room::LogInfo("stopping");
    Shutdown();
    WriteCounters();
}

std::uint16_t ServerProcess::RoomPort() const {
    return rooms_ ? rooms_->Port() : 0;
}

ServerCounters ServerProcess::AllCounters() const {
    ServerCounters c = rooms_->Counters();
    c.Add(topology_.NodeCounters());
    return c;
}

void ServerProcess::PublishStatus() {
    const ServerCounters c = AllCounters();
    nodes::RoomListing held;
    if (!topology_.Split())
        held = nodes::ListHeldRooms(rooms_->Service().Rooms(), c, nodes::kOperatorRoomPage);
    status_->Publish(c, std::move(held));
}

void ServerProcess::WriteCounters() {
    counters_("counters: " + AllCounters().ToString());
}

void ServerProcess::Shutdown() {
    if (!started_)
        return;
    started_ = false;
    if (Backend())
        Backend()->SetStatusSource({});
    // Hellos still waiting for the store are refused before the store goes.
    if (sessions_)
        sessions_->Stop();
    backend_->Stop();
    topology_.Stop();
    rooms_->Shutdown();
}

}  // namespace server::process
