#pragma once

#include <optional>
#include <string>

#include "rules/chess/Chessboard.h"
#include "rules/chess/Clock.h"

namespace server::referee {

using MultiPlayerChess::Color;
using MultiPlayerChess::Piece;

// How a game of online chess ended, as the server decided it.
struct ChessOutcome {
    enum class Reason {
        None,
        Checkmate,
        Stalemate,
        DrawClaimed,
        DrawAgreed,
        Resignation,
        Time,
        Abandonment,
        Aborted
    };
    Reason reason = Reason::None;
    Color winner = Color::None;  // None: a draw, or aborted
    std::string message;         // what both devices show: "White won by checkmate."
};

// One game of online chess kept by the server: the rules engine, both clocks on the server's time, the
// draw offers, and the decision of the end. Every operation names the side that asks and the server's
// time in seconds; a refusal says why and changes nothing. Once decided, everything is refused.
class ChessMatch {
public:
    explicit ChessMatch(double clockSeconds, MultiPlayerChess::Chessboard board = {});

    // A move of `side`, checked with the rules; it may end the game (mate, stalemate) or come too late.
    std::optional<std::string> Move(Color side, int startIdx, int targetIdx, Piece promotion, double now);
    std::optional<std::string> OfferDraw(Color side, double now);
    // Stands when the position allows a claim (threefold repetition, fifty moves), or when it accepts
    // the other side's standing offer.
    std::optional<std::string> ClaimDraw(Color side, double now);
    std::optional<std::string> Resign(Color side, double now);
    // The side gave up its place during the game.
    void Abandon(Color side);
    // Ends the game without a result (the room went away before it was decided).
    void Abort();
    // Decides a flag fall of the side on move; true when the game is (now) over.
    bool CheckFlag(double now);
    // When the side on move runs out of time, in server seconds (none while no clock runs).
    std::optional<double> FlagFallsAt(double now) const;

    bool Over() const { return outcome_.reason != ChessOutcome::Reason::None; }
    const ChessOutcome& Outcome() const { return outcome_; }
    float TimeLeft(Color side, double now) const { return clock_.GetTime(side, now); }
    const MultiPlayerChess::Chessboard& Board() const { return board_; }
    Color ToMove() const { return board_.CurrentPlayer; }

private:
    std::optional<std::string> Refusal(Color side, double now);
    void Decide(ChessOutcome::Reason reason, Color winner, std::string message);

    MultiPlayerChess::Chessboard board_;
    MultiPlayerChess::Clock clock_;
    Color offerBy_ = Color::None;  // the side whose draw offer stands, until its next move
    ChessOutcome outcome_;
};

const char* ColorName(Color c);
Color Opposite(Color c);

}  // namespace server::referee
