#include "server/referee/ChessMatch.h"

namespace server::referee {

using MultiPlayerChess::Chessboard;
using MultiPlayerChess::MoveResult;

const char* ColorName(Color c) {
    return c == Color::White ? "White" : c == Color::Black ? "Black" : "None";
}

Color Opposite(Color c) {
    return c == Color::White ? Color::Black : Color::White;
}

ChessMatch::ChessMatch(double clockSeconds, Chessboard board)
    : board_(std::move(board)), clock_(clockSeconds) {}

void ChessMatch::Decide(ChessOutcome::Reason reason, Color winner, std::string message) {
    outcome_ = ChessOutcome{reason, winner, std::move(message)};
    clock_.Stop();
}

std::optional<std::string> ChessMatch::Refusal(Color side, double now) {
    if (side != Color::White && side != Color::Black)
        return "not a player of this game";
    CheckFlag(now);
    if (Over())
        return "the game is over";
    return std::nullopt;
}

bool ChessMatch::CheckFlag(double now) {
    if (Over())
        return true;
    const Color onMove = clock_.CurrentPlayer();
    if (onMove == Color::None || clock_.GetTime(onMove, now) > 0)
        return false;
    const Color winner = Opposite(onMove);
    Decide(ChessOutcome::Reason::Time, winner, std::string(ColorName(winner)) + " won on time.");
    return true;
}

std::optional<double> ChessMatch::FlagFallsAt(double now) const {
    const Color onMove = clock_.CurrentPlayer();
    if (Over() || onMove == Color::None)
        return std::nullopt;
    return now + clock_.GetTime(onMove, now);
}

std::optional<std::string> ChessMatch::Move(Color side, int startIdx, int targetIdx, Piece promotion,
                                            double now) {
    if (auto why = Refusal(side, now))
        return why;
    if (side != board_.CurrentPlayer)
        return std::string("it is ") + ColorName(board_.CurrentPlayer) + "'s move";
    if (!Chessboard::IsBoardSquare(startIdx) || !Chessboard::IsBoardSquare(targetIdx))
        return "not a square of the board";
    if (board_.GetPiece(startIdx).second != side)
        return "no piece of the mover on the start square";
    // A promotion names its piece, and only a promotion does: the engine applies what it is given.
    const bool promotes = board_.IsLegalPromotionMove(startIdx, targetIdx);
    const bool choice = promotion == Piece::Knight || promotion == Piece::Bishop ||
                        promotion == Piece::Rook || promotion == Piece::Queen;
    if (promotes ? !choice : promotion != Piece::None)
        return promotes ? "a promotion needs a knight, bishop, rook or queen"
                        : "only a pawn on the last rank promotes";
    MoveResult result = MoveResult::None;
    if (!board_.TryMove(startIdx, targetIdx, promotion, result))
        return "not a legal move";
    clock_.SwitchPlayer(now);
    // An offer stands until its maker moves again: the other side may move first and then accept.
    if (offerBy_ == side)
        offerBy_ = Color::None;
    switch (result) {
        case MoveResult::WhiteCheckmated:
            Decide(ChessOutcome::Reason::Checkmate, Color::Black, "Black won by checkmate.");
            break;
        case MoveResult::BlackCheckmated:
            Decide(ChessOutcome::Reason::Checkmate, Color::White, "White won by checkmate.");
            break;
        case MoveResult::StaleMate:
            Decide(ChessOutcome::Reason::Stalemate, Color::None, "Stalemate.");
            break;
        case MoveResult::None:
            break;
    }
    return std::nullopt;
}

std::optional<std::string> ChessMatch::OfferDraw(Color side, double now) {
    if (auto why = Refusal(side, now))
        return why;
    offerBy_ = side;
    return std::nullopt;
}

std::optional<std::string> ChessMatch::ClaimDraw(Color side, double now) {
    if (auto why = Refusal(side, now))
        return why;
    if (offerBy_ == Opposite(side)) {
        Decide(ChessOutcome::Reason::DrawAgreed, Color::None, "Draw.");
        return std::nullopt;
    }
    if (!board_.CanDrawBeClaimed())
        return "the position allows no claim and no draw offer stands";
    Decide(ChessOutcome::Reason::DrawClaimed, Color::None, "Draw.");
    return std::nullopt;
}

std::optional<std::string> ChessMatch::Resign(Color side, double now) {
    if (auto why = Refusal(side, now))
        return why;
    const Color winner = Opposite(side);
    Decide(ChessOutcome::Reason::Resignation, winner,
           std::string(ColorName(winner)) + " won by resignation.");
    return std::nullopt;
}

void ChessMatch::Abandon(Color side) {
    if (Over() || (side != Color::White && side != Color::Black))
        return;
    const Color winner = Opposite(side);
    Decide(ChessOutcome::Reason::Abandonment, winner,
           std::string(ColorName(winner)) + " won. " + ColorName(side) + " left the game.");
}

void ChessMatch::Abort() {
    if (!Over())
        Decide(ChessOutcome::Reason::Aborted, Color::None, "The game was aborted.");
}

}  // namespace server::referee
