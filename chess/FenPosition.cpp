/*
 * Reads a FEN string into a board snapshot and a side to move, and separately judges whether that
 * position can be searched. Parse splits the text into fields, fills the board from the first,
 * takes the side from the second and checks the form of up to four more, stopping at the first
 * error. It accepts positions that break the rules of chess; Playable has to be called on the
 * result to reject those.
 */
#include "chess/FenPosition.h"

#include <cctype>
#include <vector>

#include "chess/AI_Script.h"

namespace Chess {

namespace {

// Runs of whitespace count as one separator, and leading or trailing ones yield no empty field.
// The views point into `text`, so they are usable only while its characters live.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        // The cast matters because std::isspace is undefined for a negative char, which a
        // non-ASCII byte can be.
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i > start) {
            fields.push_back(text.substr(start, i - start));
        }
    }
    return fields;
}

// Returns false for an unknown letter and leaves `piece` untouched.
bool PieceOf(char symbol, Piece& piece) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol)));
    eType type;
    switch (lower) {
        case 'p':
            type = eType::PAWN;
            break;
        case 'n':
            type = eType::KNIGHT;
            break;
        case 'b':
            type = eType::BISHOP;
            break;
        case 'r':
            type = eType::ROOK;
            break;
        case 'q':
            type = eType::QUEEN;
            break;
        case 'k':
            type = eType::KING;
            break;
        default:
            return false;
    }
    // Case carries the side: 'n' equals its lower-case form and is a black knight, 'N' differs
    // from it and is a white one.
    const eTeam team = symbol == lower ? eTeam::BLACK : eTeam::WHITE;
    piece = Piece(team, eState::SELECTABLE, type);
    return true;
}

bool ReadPlacement(std::string_view placement, GameState& state, std::string& error) {
    const Piece empty(eTeam::MID, eState::FREE, eType::EMPTY);
    int rank = 8;  // FEN lists rank 8 first
    int file = 0;
    // Runs one step past the end, where a made-up '/' closes the last rank, so that rank gets the
    // same width check as the others.
    for (std::size_t i = 0; i <= placement.size(); ++i) {
        const char symbol = i < placement.size() ? placement[i] : '/';
        if (symbol == '/') {
            if (file != 8) {
                error = "rank " + std::to_string(rank) + " has " + std::to_string(file) + " squares, not 8";
                return false;
            }
            --rank;
            file = 0;
            // Seven real slashes bring rank down to 1 and the made-up one to 0. A real slash that
            // reaches 0 announces a ninth rank, and stopping here keeps row from becoming -1.
            if (i < placement.size() && rank == 0) {
                error = "more than 8 ranks";
                return false;
            }
            continue;
        }
        const int row = rank - 1;
        // A digit is a run of empty squares: in "3p4" the 3 fills columns 0 to 2, the pawn takes
        // column 3 and the 4 fills the rest. '0' and '9' are not runs and fail below as unexpected
        // characters.
        if (symbol >= '1' && symbol <= '8') {
            const int run = symbol - '0';
            if (file + run > 8) {
                error = "rank " + std::to_string(rank) + " has more than 8 squares";
                return false;
            }
            for (int k = 0; k < run; ++k) {
                state.Pieces[row][file++] = empty;
            }
            continue;
        }
        Piece piece;
        if (!PieceOf(symbol, piece)) {
            error = std::string("unexpected character '") + symbol + "' in the piece placement";
            return false;
        }
        // Must come before the write, since column 8 lies outside the row.
        if (file == 8) {
            error = "rank " + std::to_string(rank) + " has more than 8 squares";
            return false;
        }
        state.Pieces[row][file++] = piece;
    }
    // Too few ranks leave the count above zero: seven complete ranks end with rank at 1, reported
    // as 8 - 1 = 7.
    if (rank != 0) {
        error = "the piece placement has " + std::to_string(8 - rank) + " ranks, not 8";
        return false;
    }
    return true;
}

// The rules a legal position keeps whatever its history: one king a side, no pawn on the first or last rank.
bool CheckPieces(const GameState& state, std::string& error) {
    for (const eTeam team : {eTeam::WHITE, eTeam::BLACK}) {
        int kings = 0;
        for (const auto& row : state.Pieces) {
            for (const Piece& p : row) {
                kings += p.team == team && p.ptype == eType::KING;
            }
        }
        if (kings != 1) {
            error = std::string("the placement needs exactly one ") +
                    (team == eTeam::WHITE ? "white" : "black") + " king, not " + std::to_string(kings);
            return false;
        }
    }
    // Rows 0 and 7 are ranks 1 and 8, hence the row + 1 in the message.
    for (const int row : {0, 7}) {
        for (const Piece& p : state.Pieces[row]) {
            if (p.ptype == eType::PAWN && p.team != eTeam::MID) {
                error = "a pawn stands on rank " + std::to_string(row + 1);
                return false;
            }
        }
    }
    return true;
}

// Letters may come in any order but not twice: "qK" passes, "KK" fails. Whether king and rooks
// stand on their home squares is not looked at.
bool IsCastling(std::string_view field) {
    if (field == "-") {
        return true;
    }
    std::string seen;
    for (const char c : field) {
        if (std::string_view("KQkq").find(c) == std::string_view::npos || seen.find(c) != std::string::npos) {
            return false;
        }
        seen += c;
    }
    return true;
}

bool IsEnPassant(std::string_view field) {
    return field == "-" ||
           (field.size() == 2 && field[0] >= 'a' && field[0] <= 'h' && (field[1] == '3' || field[1] == '6'));
}

// At most nine digits are let through, so the largest value, 999999999, fits a 32-bit int and
// std::stoi cannot throw. With `positive` set, "0" is refused; the halfmove clock allows it.
bool IsCounter(std::string_view field, bool positive) {
    if (field.empty() || field.size() > 9) {
        return false;
    }
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !positive || std::stoi(std::string(field)) > 0;
}

}  // namespace

bool FenPosition::Parse(std::string_view fen, FenPosition& out, std::string& error) {
    const std::vector<std::string_view> fields = SplitFields(fen);
    if (fields.empty()) {
        error = "empty FEN";
        return false;
    }
    if (fields.size() < 2) {
        error = "missing the side to move (w or b) after the piece placement";
        return false;
    }
    if (fields.size() > 6) {
        error = "more than 6 fields";
        return false;
    }
    // Filled locally and copied to `out` only at the end, so a failed parse leaves the caller's
    // position as it was.
    FenPosition position;
    if (!ReadPlacement(fields[0], position.state, error)) {
        return false;
    }
    if (fields[1] == "w") {
        position.sideToMove = eTeam::WHITE;
    } else if (fields[1] == "b") {
        position.sideToMove = eTeam::BLACK;
    } else {
        error = "side to move must be w or b, not '" + std::string(fields[1]) + "'";
        return false;
    }
    // Each check from here on applies only if its field is present, so a placement and a side to
    // move are enough.
    if (fields.size() > 2 && !IsCastling(fields[2])) {
        error = "castling field must be - or letters of KQkq, not '" + std::string(fields[2]) + "'";
        return false;
    }
    if (fields.size() > 3 && !IsEnPassant(fields[3])) {
        error = "en passant field must be - or a square on rank 3 or 6, not '" + std::string(fields[3]) + "'";
        return false;
    }
    if (fields.size() > 4 && !IsCounter(fields[4], false)) {
        error = "halfmove clock must be a whole number, not '" + std::string(fields[4]) + "'";
        return false;
    }
    if (fields.size() > 5 && !IsCounter(fields[5], true)) {
        error = "fullmove number must be a positive whole number, not '" + std::string(fields[5]) + "'";
        return false;
    }
    out = position;
    return true;
}

// The piece rules run first, so the check test below sees a board with exactly one king a side.
bool FenPosition::Playable(std::string& error) const {
    if (!CheckPieces(state, error)) {
        return false;
    }
    // The side that has just moved cannot have left its own king attacked.
    const eTeam waiting = sideToMove == eTeam::WHITE ? eTeam::BLACK : eTeam::WHITE;
    if (AI_Script::IsChecked(state, waiting)) {
        error = "the side that is not to move is in check";
        return false;
    }
    return true;
}

}  // namespace Chess
