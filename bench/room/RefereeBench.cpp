// What the server's chess referee costs a move: RpcMove through the room service, checked with the
// rules and the clock in a refereed room, against the same calls only relayed in a room nobody
// referees. Both play the knights out and back forever (a draw may be claimed, never forced).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "platform/room/Log.h"
#include "rules/chess/Fen.h"
#include "server/RoomService.h"
#include "server/referee/ProductReferees.h"

namespace {

using room::protocol::Kind;

// Counts the refusals, so that a run that measured refused moves says so.
class NullOutbox : public server::Outbox {
public:
    void Send(server::PeerId, std::uint8_t, const char* data, std::size_t size) override {
        refusals += room::protocol::PeekKind(reinterpret_cast<const std::uint8_t*>(data), size) ==
                    static_cast<int>(Kind::OperationFailed);
    }
    void Close(server::PeerId, room::DisconnectCause) override {}
    int refusals = 0;
};

room::Bytes Hello(const std::string& user) {
    room::MessageWriter w(static_cast<std::uint8_t>(Kind::Hello), 5);
    w.Int(room::protocol::kVersion).Str("bench").Str("1").Str(user).Str(user);
    return w.Take();
}

room::Bytes Create(const std::string& name) {
    room::MessageWriter w(static_cast<std::uint8_t>(Kind::CreateRoom), 2);
    w.Str(name);
    room::RoomOptions options;
    options.maxPlayers = 2;
    options.customProperties = {{"chess", room::Value("ChessPrivateRoomClassicPrivate_500")}};
    room::protocol::Write(w, options);
    return w.Take();
}

room::Bytes Join(const std::string& name) {
    room::MessageWriter w(static_cast<std::uint8_t>(Kind::JoinRoom), 1);
    w.Str(name);
    return w.Take();
}

room::Bytes Rpc(const std::string& method, const room::Value::Array& args) {
    room::MessageWriter w(static_cast<std::uint8_t>(Kind::Rpc), 4);
    w.Int(1).Str(method).Int(static_cast<int>(room::RpcTarget::AllViaServer)).Arr(args);
    return w.Take();
}

room::Bytes Move(const char* move) {
    const std::string m(move);
    using MultiPlayerChess::Fen;
    return Rpc("RpcMove", {room::Value(Fen::SquareIdx(m.substr(0, 2))),
                           room::Value(Fen::SquareIdx(m.substr(2, 2))), room::Value(0)});
}

void Send(server::RoomService& service, server::PeerId peer, const room::Bytes& m, std::int64_t now) {
    service.OnMessage(peer, m.data(), m.size(), now);
}

// range(0): 1 for a private chess room (refereed), 0 for a room of the same calls that only relays.
void BM_ChessMove(benchmark::State& state) {
    room::SetLogLevel(room::LogLevel::Error);
    const bool refereed = state.range(0) == 1;
    NullOutbox outbox;
    server::RoomServiceSettings settings;
    settings.messagesPerSecond = 1e12;
    settings.bytesPerSecond = 1e15;
    settings.referees = server::referee::ProductReferees();
    server::RoomService service(settings, outbox);
    const std::string name = refereed ? "1_chess" : "1relay";
    std::int64_t now = 1000;
    for (server::PeerId peer : {1u, 2u}) {
        service.OnConnect(peer, now);
        Send(service, peer, Hello(peer == 1 ? "white" : "black"), now);
    }
    Send(service, 1, Create(name), now);
    Send(service, 2, Join(name), now);
    Send(service, 1, Rpc("RpcStartGame", {room::Value(16)}), now);
    const std::array<room::Bytes, 4> moves{Move("g1f3"), Move("g8f6"), Move("f3g1"), Move("f6g8")};
    std::size_t k = 0;
    for (auto _ : state) {
        Send(service, k % 2 == 0 ? 1 : 2, moves[k % 4], now);
        ++k;
        now += 1;  // a microsecond a move: no flag falls within a run
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(k));
    if (outbox.refusals > 0)
        state.SkipWithError("the room service refused a move");
}
BENCHMARK(BM_ChessMove)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
