#include "rules/chess/Fen.h"

#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace MultiPlayerChess {

namespace {

// Home squares in 0x88 indices (rank 0 is Black's back rank).
constexpr int k_WhiteKingHome = 116;  // e1
constexpr int k_BlackKingHome = 4;    // e8

struct CastlingRight {
    char letter;
    Color color;
    int kingIdx;
    int rookIdx;
    const char* description;
};

constexpr std::array<CastlingRight, 4> k_CastlingRights = {{
    {'K', Color::White, k_WhiteKingHome, 119, "a white king on e1 and a white rook on h1"},
    {'Q', Color::White, k_WhiteKingHome, 112, "a white king on e1 and a white rook on a1"},
    {'k', Color::Black, k_BlackKingHome, 7, "a black king on e8 and a black rook on h8"},
    {'q', Color::Black, k_BlackKingHome, 0, "a black king on e8 and a black rook on a8"},
}};

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        }
        const size_t begin = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        }
        if (pos > begin) {
            fields.push_back(text.substr(begin, pos - begin));
        }
    }
    return fields;
}

bool ParseCount(std::string_view field, int minimum, int& value) {
    const char* end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    return ec == std::errc() && ptr == end && value >= minimum;
}

uint8_t Value(Piece piece, Color color, bool virgin = false) {
    return static_cast<uint8_t>(Chessboard::PieceToBoardValue(piece, color) |
                                (virgin ? Chessboard::k_VirginMask : 0));
}

char PieceLetter(uint8_t value) {
    static constexpr char k_Letters[] = "?ppnkbrq";
    const char letter = k_Letters[value & 7];
    return Chessboard::BoardValueToColor(value) == Color::White ? static_cast<char>(std::toupper(letter))
                                                                : letter;
}

bool ReadPlacement(std::string_view field, Chessboard& board, std::string& error) {
    int rank = 0;
    int file = 0;
    for (const char c : field) {
        if (c == '/') {
            if (file != 8) {
                error = "rank " + std::to_string(8 - rank) + " does not have 8 squares";
                return false;
            }
            if (++rank > 7) {
                error = "the placement has more than 8 ranks";
                return false;
            }
            file = 0;
            continue;
        }
        if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            const Color color = std::isupper(static_cast<unsigned char>(c)) ? Color::White : Color::Black;
            const Piece piece = Chessboard::CharToPiece(c, color);
            if (piece == Piece::None) {
                error = std::string("unexpected character '") + c + "' in the placement";
                return false;
            }
            if (file < 8) {
                if (Chessboard::IsPawn(piece) && (rank == 0 || rank == 7)) {
                    error = "a pawn stands on rank " + std::to_string(8 - rank);
                    return false;
                }
                board.SetPiece(Chessboard::CoordsToIndex0X88(rank, file), piece, color, false);
            }
            ++file;
        }
        if (file > 8) {
            error = "rank " + std::to_string(8 - rank) + " has more than 8 squares";
            return false;
        }
    }
    if (rank != 7 || file != 8) {
        error = "the placement does not describe 8 ranks of 8 squares";
        return false;
    }
    for (const Color color : {Color::White, Color::Black}) {
        int kings = 0;
        for (int i = 0; i < 64; ++i) {
            kings += board.GetPiece(Chessboard::IndexToIndex0X88(i)) == std::pair{Piece::King, color};
        }
        if (kings != 1) {
            error = std::string("the placement needs exactly one ") +
                    (color == Color::White ? "white" : "black") + " king";
            return false;
        }
    }
    return true;
}

bool ReadCastling(std::string_view field, Chessboard& board, std::string& error) {
    if (field == "-") {
        return true;
    }
    std::string seen;
    for (const char c : field) {
        const CastlingRight* right = nullptr;
        for (const CastlingRight& candidate : k_CastlingRights) {
            if (candidate.letter == c) {
                right = &candidate;
            }
        }
        if (right == nullptr || seen.find(c) != std::string::npos) {
            error = "castling rights must be '-' or letters of KQkq, each at most once";
            return false;
        }
        seen += c;
        if (board.GetPiece(right->kingIdx) != std::pair{Piece::King, right->color} ||
            board.GetPiece(right->rookIdx) != std::pair{Piece::Rook, right->color}) {
            error = std::string("castling right '") + c + "' needs " + right->description;
            return false;
        }
        board.SetPiece(right->kingIdx, Piece::King, right->color, true);
        board.SetPiece(right->rookIdx, Piece::Rook, right->color, true);
    }
    return true;
}

bool ReadEnPassant(std::string_view field, Chessboard& board, std::string& error) {
    if (field == "-") {
        board.SetCurrentEnPassantTargetIdx(Chessboard::k_InvalidSquareIdx);
        return true;
    }
    const int passed = Fen::SquareIdx(field);
    if (passed < 0) {
        error = "the en passant field must be '-' or a square";
        return false;
    }
    // The pawn that just made the double step belongs to the side not to move.
    const bool whiteJustMoved = board.CurrentPlayer == Color::Black;
    const Color mover = whiteJustMoved ? Color::White : Color::Black;
    const int landing = whiteJustMoved ? passed - 16 : passed + 16;
    const int origin = whiteJustMoved ? passed + 16 : passed - 16;
    const int expectedRank = whiteJustMoved ? 5 : 2;  // engine ranks of the third and the sixth rank
    const Piece pawn = whiteJustMoved ? Piece::WhitePawn : Piece::BlackPawn;
    if (Chessboard::Index0X88ToCoords(passed).first != expectedRank ||
        board.GetPiece(landing) != std::pair{pawn, mover} || board.GetPiece(passed).first != Piece::None ||
        board.GetPiece(origin).first != Piece::None) {
        error = "en passant square " + std::string(field) + " does not follow a double pawn step";
        return false;
    }
    board.SetCurrentEnPassantTargetIdx(landing);
    return true;
}

}  // namespace

std::optional<Chessboard> Fen::Read(std::string_view text, std::string& error) {
    const std::vector<std::string_view> fields = SplitFields(text);
    if (fields.size() < 4 || fields.size() > 6) {
        error = "a FEN has 4 to 6 fields separated by spaces, this one has " + std::to_string(fields.size());
        return std::nullopt;
    }
    Chessboard board;
    board.ClearBoard();
    if (!ReadPlacement(fields[0], board, error)) {
        return std::nullopt;
    }
    if (fields[1] == "w") {
        board.CurrentPlayer = Color::White;
    } else if (fields[1] == "b") {
        board.CurrentPlayer = Color::Black;
    } else {
        error = "the side to move must be 'w' or 'b'";
        return std::nullopt;
    }
    if (!ReadCastling(fields[2], board, error) || !ReadEnPassant(fields[3], board, error)) {
        return std::nullopt;
    }
    int halfMoves = 0;
    if (fields.size() > 4 && !ParseCount(fields[4], 0, halfMoves)) {
        error = "the half-move clock must be a whole number of 0 or more";
        return std::nullopt;
    }
    int fullMoves = 1;
    if (fields.size() > 5 && !ParseCount(fields[5], 1, fullMoves)) {
        error = "the move number must be a whole number of 1 or more";
        return std::nullopt;
    }
    board.SetHalfMoveCountSincePawnMoveOrCapture(halfMoves);
    if (board.IsInCheck(board.NextPlayer())) {
        error = "the side that is not to move is in check";
        return std::nullopt;
    }
    return board;
}

std::string Fen::Write(const Chessboard& board, int fullMoveNumber) {
    const Chessboard::Squares& squares = board.Board();
    std::string text;
    for (int rank = 0; rank < 8; ++rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const uint8_t value = squares[Chessboard::CoordsToIndex0X88(rank, file)];
            if (value == Chessboard::k_EmptySquare) {
                ++empty;
                continue;
            }
            if (empty > 0) {
                text += static_cast<char>('0' + empty);
                empty = 0;
            }
            text += PieceLetter(value);
        }
        if (empty > 0) {
            text += static_cast<char>('0' + empty);
        }
        if (rank < 7) {
            text += '/';
        }
    }
    text += board.CurrentPlayer == Color::White ? " w " : " b ";

    std::string castling;
    for (const CastlingRight& right : k_CastlingRights) {
        if (squares[right.kingIdx] == Value(Piece::King, right.color, true) &&
            squares[right.rookIdx] == Value(Piece::Rook, right.color, true)) {
            castling += right.letter;
        }
    }
    text += castling.empty() ? "-" : castling;

    // The square the double-stepping pawn passed, on its own side of the landing square.
    const int landing = board.CurrentEnPassantTargetIdx();
    std::string enPassant = "-";
    if (Chessboard::IsBoardSquare(landing)) {
        const auto [piece, color] = board.GetPiece(landing);
        if (Chessboard::IsPawn(piece)) {
            enPassant = SquareName(color == Color::White ? landing + 16 : landing - 16);
        }
    }
    text += ' ' + enPassant + ' ' + std::to_string(board.HalfMoveCountSincePawnMoveOrCapture()) + ' ' +
            std::to_string(fullMoveNumber);
    return text;
}

std::string Fen::SquareName(int idx) {
    if (!Chessboard::IsBoardSquare(idx)) {
        return "-";
    }
    const auto [rank, file] = Chessboard::Index0X88ToCoords(idx);
    return {static_cast<char>('a' + file), static_cast<char>('8' - rank)};
}

int Fen::SquareIdx(std::string_view name) {
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') {
        return -1;
    }
    return Chessboard::CoordsToIndex0X88('8' - name[1], name[0] - 'a');
}

std::string Fen::MoveName(const Move& move, Piece promotionPiece) {
    std::string name = SquareName(move.StartIdx) + SquareName(move.TargetIdx);
    switch (promotionPiece) {
        case Piece::Queen:
            name += 'q';
            break;
        case Piece::Rook:
            name += 'r';
            break;
        case Piece::Bishop:
            name += 'b';
            break;
        case Piece::Knight:
            name += 'n';
            break;
        default:
            break;
    }
    return name;
}

}  // namespace MultiPlayerChess
