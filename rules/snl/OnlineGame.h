#pragma once

#include <array>
#include <vector>

#include "rules/snl/Board.h"
#include "rules/snl/Movement.h"

namespace SNLMain {

// What one roll does in the online game of two seats, as the turn holder's device plays it out.
struct TurnPlan {
    int seat = 0;
    int roll = 0;
    int from = 0;
    Walk walk;
    std::vector<int> steps;  // the block after each step of the walk, in order
    int piece = -1;          // the board piece (0..14) that carries the token at the end of the walk, or -1
    int landing = 0;         // where the token ends the turn
    int nextSeat = 0;
    bool wins = false;
};

// The online game of two seats, without scenes: the tokens, whose turn it is, each seat's last roll and
// missed turns, and the winner. A six keeps the turn as often as it comes, also when it is lost by the exact
// finish; after a snake the turn passes; a timed-out turn passes unless the seat's own last roll was a six.
class OnlineGame {
public:
    static constexpr int kSeats = 2;

    explicit OnlineGame(Board board);

    const Board& board() const { return board_; }
    int CurrentSeat() const { return current_; }
    int Position(int seat) const { return positions_[static_cast<std::size_t>(seat)]; }
    int MissedCount(int seat) const { return missed_[static_cast<std::size_t>(seat)]; }
    int LastRoll(int seat) const { return lastRoll_[static_cast<std::size_t>(seat)]; }
    int Winner() const { return winner_; }  // -1 while the game goes on

    // The current seat rolls `roll`; the plan is applied.
    TurnPlan Roll(int roll);
    // The current seat's countdown ran out: the seat the turn goes to (the missed count grows first).
    int NextSeatAfterMiss() const;
    int Miss();
    // A missed turn that does not move the turn (a device that went silent): only the count grows.
    void AddMiss(int seat) { missed_[static_cast<std::size_t>(seat)] += 1; }

private:
    Board board_;
    std::array<int, kSeats> positions_{};
    std::array<int, kSeats> missed_{};
    std::array<int, kSeats> lastRoll_{};
    int current_ = 0;
    int winner_ = -1;
};

}  // namespace SNLMain
