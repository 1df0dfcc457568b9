#include "rules/snl/OnlineGame.h"

#include "rules/snl/Turns.h"

namespace SNLMain {

OnlineGame::OnlineGame(Board board) : board_(std::move(board)) {}

TurnPlan OnlineGame::Roll(int roll) {
    TurnPlan plan;
    plan.seat = current_;
    plan.roll = roll;
    plan.from = Position(current_);
    plan.walk = PlanWalk(plan.from, roll, false, board_.LastIndex());
    plan.landing = plan.from;
    const int other = NextSeat(current_, kSeats);
    plan.nextSeat = roll == kSix ? current_ : other;
    if (plan.walk.use == Walk::Use::Walks) {
        for (int block = plan.from + 1; block <= plan.walk.target; ++block) {
            plan.steps.push_back(block);
        }
        plan.landing = plan.walk.target;
        plan.piece = board_.PieceAt(plan.landing);
        if (plan.piece >= 0) {
            const BoardPiece& piece = board_.Pieces()[static_cast<std::size_t>(plan.piece)];
            plan.landing = piece.EndPos;
            if (piece.IsSnake()) {
                plan.nextSeat = other;
            }
        }
    }
    lastRoll_[static_cast<std::size_t>(current_)] = roll;
    positions_[static_cast<std::size_t>(current_)] = plan.landing;
    if (plan.landing == board_.LastIndex()) {
        plan.wins = true;
        winner_ = current_;
    }
    current_ = plan.nextSeat;
    return plan;
}

int OnlineGame::NextSeatAfterMiss() const {
    return LastRoll(current_) == kSix ? current_ : NextSeat(current_, kSeats);
}

int OnlineGame::Miss() {
    missed_[static_cast<std::size_t>(current_)] += 1;
    current_ = NextSeatAfterMiss();
    return current_;
}

}  // namespace SNLMain
