#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/MemoryProfileBackend.h"

// A profile in memory that also writes down every coin change with its tag, as the backend's ledger would.
class CoinLedger : public shell::MemoryProfileBackend {
public:
    struct Row {
        int64_t delta;
        shell::CoinReason reason;
        std::string match;
    };
    // Shared with the test, since the profile store owns the backend.
    std::shared_ptr<std::vector<Row>> rows = std::make_shared<std::vector<Row>>();

    void AddCoins(int64_t n, const shell::CoinTag& tag, Done done) override {
        rows->push_back({n, tag.reason, tag.match});
        MemoryProfileBackend::AddCoins(n, tag, std::move(done));
    }
    void SubtractCoins(int64_t n, const shell::CoinTag& tag, Done done) override {
        rows->push_back({-n, tag.reason, tag.match});
        MemoryProfileBackend::SubtractCoins(n, tag, std::move(done));
    }
};
