#include "online_chess/Chessboard.h"

#include <cctype>

#include "online_chess/ZobristHashing.h"

namespace MultiPlayerChess {

namespace {

// The single step, the double step and the two captures, towards rank 0. The captures are the odd
// offsets, which is how WalkPawn tells them from straight steps.
constexpr int8_t k_WhitePawnOffsets[] = {-16, -32, -15, -17};
constexpr int8_t k_BlackPawnOffsets[] = {16, 32, 15, 17};
// Two ranks and one file (32 plus or minus 1) or one rank and two files (16 plus or minus 2), in
// both directions.
constexpr int8_t k_KnightOffsets[] = {-14, -18, 18, 14, -31, -33, 33, 31};
// The offsets -2 and 2 are castling; the walk asks CanCastle before it accepts them.
constexpr int8_t k_KingOffsets[] = {-1, 1, -2, 2, -15, 15, -16, -17, 16, 17};
constexpr int8_t k_BishopOffsets[] = {-15, 15, -17, 17};
constexpr int8_t k_RookOffsets[] = {-1, 1, -16, 16};
constexpr int8_t k_QueenOffsets[] = {-1, 1, -15, 15, -16, -17, 16, 17};

// The low three bits of a board byte name the piece; the colour and the virgin mark lie outside
// them.
constexpr uint8_t k_PieceMask = 7;
constexpr uint8_t k_PawnValue = static_cast<uint8_t>(Piece::WhitePawn);
constexpr uint8_t k_BlackPawnValue = static_cast<uint8_t>(Piece::BlackPawn);
constexpr uint8_t k_KnightValue = static_cast<uint8_t>(Piece::Knight);
constexpr uint8_t k_KingValue = static_cast<uint8_t>(Piece::King);
constexpr uint8_t k_BishopValue = static_cast<uint8_t>(Piece::Bishop);
constexpr uint8_t k_RookValue = static_cast<uint8_t>(Piece::Rook);
constexpr uint8_t k_QueenValue = static_cast<uint8_t>(Piece::Queen);

inline bool IsOff(int index) { return (index & 0x88) != 0; }
inline bool IsKingValue(uint8_t value) { return (value & k_PieceMask) == k_KingValue; }

// 0 for White, 1 for Black, -1 for anything else.
inline int ColorSlot(Color color) {
    switch (color) {
        case Color::White:
            return 0;
        case Color::Black:
            return 1;
        default:
            return -1;
    }
}

// The pawn rule: single and double steps onto empty squares, diagonal captures, en passant.
inline bool IsValidPawnMove(const uint8_t* board, Color color, int startIdx, int offset,
                            int currentEnPassantTargetIdx, int& nextEnPassantTargetIdx, int& enPassantCaptureIdx) {
    const int target = startIdx + offset;
    nextEnPassantTargetIdx = Chessboard::k_InvalidSquareIdx;
    enPassantCaptureIdx = Chessboard::k_InvalidSquareIdx;
    const bool doubleStep = offset == 32 || offset == -32;
    if (doubleStep) {
        nextEnPassantTargetIdx = target;
    }
    const bool diagonal = (offset & 1) != 0;
    const uint8_t targetValue = board[target];
    if (diagonal) {
        if (targetValue != Chessboard::k_EmptySquare && Chessboard::BoardValueToColor(targetValue) != color) {
            return true;
        }
        // The square beside the pawn; slot 128 holds 0xFF, so "no double step" never looks like a pawn.
        const int besideIdx = offset > 0 ? target - 16 : target + 16;
        const uint8_t pieceThere = board[currentEnPassantTargetIdx] & k_PieceMask;
        if (besideIdx == currentEnPassantTargetIdx && (pieceThere == k_PawnValue || pieceThere == k_BlackPawnValue)) {
            enPassantCaptureIdx = currentEnPassantTargetIdx;
            return true;
        }
        return false;
    }
    if (targetValue != Chessboard::k_EmptySquare) {
        return false;
    }
    if (!doubleStep) {
        return true;
    }
    const bool onStartRank = color == Color::White ? (startIdx >= 96 && startIdx <= 103) : (startIdx >= 16 && startIdx <= 23);
    return onStartRank && board[startIdx + offset / 2] == Chessboard::k_EmptySquare;
}

// The raw board updates, shared by the public make/unmake and by the legality test inside move generation.
inline void MakeMoveOnBoard(uint8_t* board, const Move& move, Piece promotionPiece) {
    board[move.StartIdx] = Chessboard::k_EmptySquare;
    board[move.CaptureIdx] = Chessboard::k_EmptySquare;
    const uint8_t moved = promotionPiece != Piece::None
                              ? static_cast<uint8_t>(static_cast<uint8_t>(promotionPiece) |
                                                     static_cast<uint8_t>(Chessboard::BoardValueToColor(move.StartValue)))
                              : static_cast<uint8_t>(move.StartValue & ~Chessboard::k_VirginMask);
    board[move.TargetIdx] = moved;
    if ((moved & k_PieceMask) == k_KingValue) {
        const uint8_t rook = k_RookValue | static_cast<uint8_t>(Chessboard::BoardValueToColor(moved));
        if (move.TargetIdx == move.StartIdx + 2) {
            board[move.StartIdx + 3] = Chessboard::k_EmptySquare;
            board[move.TargetIdx - 1] = rook;
        } else if (move.StartIdx == move.TargetIdx + 2) {
            board[move.StartIdx - 4] = Chessboard::k_EmptySquare;
            board[move.TargetIdx + 1] = rook;
        }
    }
}

inline void UnmakeMoveOnBoard(uint8_t* board, const Move& move) {
    board[move.StartIdx] = move.StartValue;
    board[move.TargetIdx] = Chessboard::k_EmptySquare;
    board[move.CaptureIdx] = move.CapturedValue;
    if ((move.StartValue & k_PieceMask) == k_KingValue) {
        const uint8_t rook = static_cast<uint8_t>(static_cast<uint8_t>(Chessboard::BoardValueToColor(move.StartValue)) |
                                                  Chessboard::k_VirginMask | k_RookValue);
        if (move.TargetIdx == move.StartIdx + 2) {
            board[move.StartIdx + 3] = rook;
            board[move.TargetIdx - 1] = Chessboard::k_EmptySquare;
        } else if (move.StartIdx == move.TargetIdx + 2) {
            board[move.StartIdx - 4] = rook;
            board[move.TargetIdx + 1] = Chessboard::k_EmptySquare;
        }
    }
}

// Index of the first king of a colour in index order, or 128.
inline int ScanForKing(const uint8_t* board, Color color) {
    for (int i = 0; i < 64; ++i) {
        const int idx = Chessboard::IndexToIndex0X88(i);
        const uint8_t value = board[idx];
        if (IsKingValue(value) && Chessboard::BoardValueToColor(value) == color) {
            return idx;
        }
    }
    return Chessboard::k_InvalidSquareIdx;
}

// Every piece whose colour differs from the attackee's attacks; with an attackee colour of None, all do.
struct EnemyTest {
    Color attackee;
    bool operator()(uint8_t value) const { return Chessboard::BoardValueToColor(value) != attackee; }
};

bool IsAttackedOnBoard(const uint8_t* board, int squareIdx, Color attackeeColor) {
    const EnemyTest isEnemy{attackeeColor};
    for (const int8_t offset : k_KnightOffsets) {
        const int idx = squareIdx + offset;
        if (!IsOff(idx)) {
            const uint8_t value = board[idx];
            if ((value & k_PieceMask) == k_KnightValue && isEnemy(value)) {
                return true;
            }
        }
    }
    for (const int8_t offset : k_QueenOffsets) {
        const bool diagonal = offset != 1 && offset != -1 && offset != 16 && offset != -16;
        int idx = squareIdx + offset;
        if (IsOff(idx)) {
            continue;
        }
        uint8_t value = board[idx];
        if (value != Chessboard::k_EmptySquare) {
            // First step: every attacker that reaches this far.
            if (!isEnemy(value)) {
                continue;
            }
            switch (value & k_PieceMask) {
                case k_QueenValue:
                case k_KingValue:
                    return true;
                case k_RookValue:
                    if (!diagonal) {
                        return true;
                    }
                    break;
                case k_BishopValue:
                    if (diagonal) {
                        return true;
                    }
                    break;
                case k_PawnValue:
                    if (diagonal && offset > 0) {
                        return true;
                    }
                    break;
                case k_BlackPawnValue:
                    if (diagonal && offset < 0) {
                        return true;
                    }
                    break;
                default:
                    break;
            }
            continue;
        }
        const uint8_t slider = diagonal ? k_BishopValue : k_RookValue;
        for (idx += offset; !IsOff(idx); idx += offset) {
            value = board[idx];
            if (value != Chessboard::k_EmptySquare) {
                const uint8_t piece = value & k_PieceMask;
                if ((piece == k_QueenValue || piece == slider) && isEnemy(value)) {
                    return true;
                }
                break;
            }
        }
    }
    return false;
}

}  // namespace

const std::array<std::span<const int8_t>, 8> Chessboard::s_MovementOffsetsByPiece = {
    std::span<const int8_t>(),  std::span<const int8_t>(k_WhitePawnOffsets), std::span<const int8_t>(k_BlackPawnOffsets),
    std::span<const int8_t>(k_KnightOffsets), std::span<const int8_t>(k_KingOffsets),
    std::span<const int8_t>(k_BishopOffsets), std::span<const int8_t>(k_RookOffsets),
    std::span<const int8_t>(k_QueenOffsets),
};

Chessboard::Chessboard() { SetInitialPosition(); }

Piece Chessboard::CharToPiece(char c, Color color) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'b':
            return Piece::Bishop;
        case 'k':
            return Piece::King;
        case 'n':
            return Piece::Knight;
        // A pawn's value depends on its colour, because the two move in opposite directions.
        // Without a colour there is no pawn to return.
        case 'p':
            if (color == Color::White) {
                return Piece::WhitePawn;
            }
            return color == Color::Black ? Piece::BlackPawn : Piece::None;
        case 'q':
            return Piece::Queen;
        case 'r':
            return Piece::Rook;
        default:
            return Piece::None;
    }
}

std::pair<Piece, Color> Chessboard::GetPiece(int index) const {
    if (!IsBoardSquare(index)) {
        return {Piece::None, Color::None};
    }
    const uint8_t value = m_Board[index];
    if (value == k_EmptySquare) {
        return {Piece::None, Color::None};
    }
    return {BoardValueToPiece(value), BoardValueToColor(value)};
}

// Coordinates are checked before they are combined, because a file of 16 on rank 0 would otherwise
// give index 16, the first square of rank 1.
std::pair<Piece, Color> Chessboard::GetPiece(int rank, int file) const {
    if (rank < 0 || rank > 7 || file < 0 || file > 7) {
        return {Piece::None, Color::None};
    }
    return GetPiece(CoordsToIndex0X88(rank, file));
}

void Chessboard::SetPiece(int index, Piece piece, Color color, bool virgin) {
    const uint8_t old = m_Board[index];
    uint8_t value = PieceToBoardValue(piece, color);
    if (virgin) {
        value |= k_VirginMask;
    }
    m_Board[index] = value;
    if (IsKingValue(old) || IsKingValue(value)) {
        RecountKings();
    }
}

void Chessboard::SetInitialPosition() {
    ClearBoard();
    SetRankPieces(0, "rnbqkbnr");
    SetRankPieces(1, "pppppppp");
    SetRankPieces(6, "PPPPPPPP");
    SetRankPieces(7, "RNBQKBNR");
    CurrentPlayer = Color::White;
}

void Chessboard::ClearBoard() {
    // The slot behind the board must read as neither a knight nor a pawn; the knight test and the
    // en passant test rely on it.
    m_Board[k_InvalidSquareIdx] = 0xFF;
    for (int i = 0; i < 64; ++i) {
        m_Board[IndexToIndex0X88(i)] = k_EmptySquare;
    }
    m_KingIdx = {k_InvalidSquareIdx, k_InvalidSquareIdx};
    m_KingCount = {0, 0};
}

// Fills the rank from file 0, with capitals for White. A dot leaves its square as it was, a short
// text leaves the remaining files alone, and characters after the eighth are ignored.
void Chessboard::SetRankPieces(int rank, std::string_view text) {
    for (int file = 0; file < 8 && file < static_cast<int>(text.size()); ++file) {
        const char c = text[file];
        if (c == '.') {
            continue;
        }
        const Color color = std::isupper(static_cast<unsigned char>(c)) ? Color::White : Color::Black;
        const Piece piece = CharToPiece(c, color);
        uint8_t value = PieceToBoardValue(piece, color);
        // Only kings and rooks carry the mark, since castling is the rule that asks for it; pawns
        // are judged by their start rank instead.
        if (piece == Piece::King || piece == Piece::Rook) {
            value |= k_VirginMask;
        }
        m_Board[CoordsToIndex0X88(rank, file)] = value;
    }
    RecountKings();
}

int Chessboard::FirstKingIdx(Color color) const {
    const int slot = ColorSlot(color);
    return slot < 0 ? k_InvalidSquareIdx : m_KingIdx[slot];
}

// Rebuilds both cache entries from the 64 squares. With several kings of one colour the lowest
// index is kept, the same king that ScanForKing finds, and the count records that there are more.
void Chessboard::RecountKings() {
    m_KingIdx = {k_InvalidSquareIdx, k_InvalidSquareIdx};
    m_KingCount = {0, 0};
    for (int i = 0; i < 64; ++i) {
        const int idx = IndexToIndex0X88(i);
        const uint8_t value = m_Board[idx];
        if (!IsKingValue(value)) {
            continue;
        }
        const int slot = ColorSlot(BoardValueToColor(value));
        if (m_KingCount[slot]++ == 0) {
            m_KingIdx[slot] = idx;
        }
    }
}

Chessboard::MoveSequence Chessboard::GetMoves(int startIdx) {
    MoveSequence sequence;
    sequence.m_Chessboard = this;
    if (!IsBoardSquare(startIdx) || m_Board[startIdx] == k_EmptySquare) {
        return sequence;  // empty: no offsets to walk
    }
    const uint8_t value = m_Board[startIdx];
    const uint8_t piece = value & k_PieceMask;
    const std::span<const int8_t> offsets = s_MovementOffsetsByPiece[piece];
    sequence.m_Offset = offsets.data();
    sequence.m_OffsetsEnd = offsets.data() + offsets.size();
    sequence.m_StartIdx = startIdx;
    sequence.m_CurrentIdx = startIdx;
    sequence.m_MaxSteps = piece <= k_KingValue ? 1 : 7;
    sequence.m_IsKing = piece == k_KingValue;
    sequence.m_IsPawn = piece == k_PawnValue || piece == k_BlackPawnValue;
    sequence.m_StartValue = value;
    sequence.m_Color = BoardValueToColor(value);
    const int slot = ColorSlot(sequence.m_Color);
    sequence.m_OwnKingIdx = m_KingIdx[slot];
    sequence.m_OwnKingIsUnique = m_KingCount[slot] == 1;
    return sequence;
}

bool Chessboard::MoveSequence::Next(Move& move) {
    Chessboard& chessboard = *m_Chessboard;
    uint8_t* board = chessboard.m_Board.data();
    while (m_Offset != m_OffsetsEnd) {
        if (m_Step == m_MaxSteps) {
            NextDirection();
            continue;
        }
        const int offset = *m_Offset;
        const int target = m_CurrentIdx + offset;
        m_CurrentIdx = target;
        ++m_Step;
        if (IsOff(target)) {
            NextDirection();
            continue;
        }
        const uint8_t targetValue = board[target];
        if (targetValue != k_EmptySquare && BoardValueToColor(targetValue) == m_Color) {
            NextDirection();
            continue;
        }
        int captureIdx = target;
        int enPassantTargetIdx = k_InvalidSquareIdx;
        const bool castling = m_IsKing && (offset == 2 || offset == -2);
        if (castling) {
            if (!chessboard.CanCastle(m_StartIdx, offset, m_Color)) {
                NextDirection();
                continue;
            }
        } else if (m_IsPawn) {
            int enPassantCaptureIdx;
            if (!IsValidPawnMove(board, m_Color, m_StartIdx, offset, chessboard.m_CurrentEnPassantTargetIdx,
                                 enPassantTargetIdx, enPassantCaptureIdx)) {
                NextDirection();
                continue;
            }
            if (enPassantCaptureIdx != k_InvalidSquareIdx) {
                captureIdx = enPassantCaptureIdx;
            }
        }
        const uint8_t capturedValue = board[captureIdx];
        if (capturedValue != k_EmptySquare) {
            m_Step = m_MaxSteps;  // a capture ends the ray
        }
        if (m_TargetFilter >= 0 && target != m_TargetFilter) {
            continue;
        }
        const Move candidate{m_StartIdx, target, m_StartValue, capturedValue, captureIdx, enPassantTargetIdx};

        // Legal when the mover's king is not attacked once the move is on the board.
        MakeMoveOnBoard(board, candidate, Piece::None);
        int kingIdx = m_OwnKingIdx;
        if (m_IsKing) {
            kingIdx = m_OwnKingIsUnique ? target : ScanForKing(board, m_Color);
        }
        const bool inCheck = kingIdx != k_InvalidSquareIdx && IsAttackedOnBoard(board, kingIdx, m_Color);
        UnmakeMoveOnBoard(board, candidate);
        if (!inCheck) {
            move = candidate;
            return true;
        }
    }
    return false;
}

bool Chessboard::CanCastle(int kingIdx, int offset, Color color) const {
    const uint8_t* board = m_Board.data();
    // The king may not castle out of, through or into check. From 116 to the left these are 116,
    // 115 and 114; an attack on 113 does not matter.
    if (IsAttackedOnBoard(board, kingIdx, color) || IsAttackedOnBoard(board, kingIdx + offset / 2, color) ||
        IsAttackedOnBoard(board, kingIdx + offset, color)) {
        return false;
    }
    if (!IsVirgin(board[kingIdx])) {
        return false;
    }
    // The right corner is three files away and the left one four, so from 116 they are 119 and
    // 112.
    const int rookIdx = offset > 0 ? kingIdx + 3 : kingIdx - 4;
    // A virgin king away from its own square has no corner to castle with.
    if (!IsBoardSquare(rookIdx)) {
        return false;
    }
    const int step = offset > 0 ? 1 : -1;
    // All squares up to the rook must be empty. On the left that includes the one beside the rook,
    // which the king never crosses.
    for (int idx = kingIdx + step; idx != rookIdx; idx += step) {
        if (board[idx] != k_EmptySquare) {
            return false;
        }
    }
    const uint8_t rook = board[rookIdx];
    // The mark shows that the rook has not moved, since MakeMove drops it from any piece that
    // moves.
    return (rook & k_PieceMask) == k_RookValue && IsVirgin(rook);
}

bool Chessboard::IsLegalMove(int startIdx, int targetIdx, Move& move) {
    move = Move{};
    MoveSequence sequence = GetMoves(startIdx);
    // Moves to other squares are skipped before their legality test; they could not be the answer.
    sequence.m_TargetFilter = targetIdx < 0 ? k_InvalidSquareIdx : targetIdx;
    Move candidate;
    if (sequence.Next(candidate)) {
        move = candidate;
        return true;
    }
    return false;
}

bool Chessboard::IsLegalMove(int startIdx, int targetIdx) {
    Move move;
    return IsLegalMove(startIdx, targetIdx, move);
}

bool Chessboard::IsLegalPromotionMove(int startIdx, int targetIdx) {
    if (!IsBoardSquare(startIdx) || !IsPawn(BoardValueToPiece(m_Board[startIdx]))) {
        return false;
    }
    // One test serves both colours, because a pawn only moves forward and cannot return to its own
    // home rank.
    const bool lastRank = (targetIdx >= 0 && targetIdx <= 7) || (targetIdx >= 112 && targetIdx <= 119);
    return lastRank && IsLegalMove(startIdx, targetIdx);
}

bool Chessboard::IsAttacked(int squareIdx) const {
    const uint8_t value = m_Board[squareIdx];
    if (value == k_EmptySquare) {
        return false;
    }
    return IsAttackedOnBoard(m_Board.data(), squareIdx, BoardValueToColor(value));
}

bool Chessboard::IsAttacked(int squareIdx, Color attackeeColor) const {
    return IsAttackedOnBoard(m_Board.data(), squareIdx, attackeeColor);
}

// Sets kingIdx in either case; it is 128 when that colour has no king, so callers must not use it
// as a square then. With several kings the first one in index order is tested.
bool Chessboard::IsInCheck(Color kingColor, int& kingIdx) const {
    kingIdx = FirstKingIdx(kingColor);
    if (kingIdx == k_InvalidSquareIdx) {
        return false;
    }
    return IsAttacked(kingIdx);
}

bool Chessboard::IsInCheck(Color kingColor) const {
    int kingIdx;
    return IsInCheck(kingColor, kingIdx);
}

// White's king is looked at first, so Black's is reported only if White is not in check. The pair
// of -1 means that neither is.
std::pair<int, int> Chessboard::GetCheckCoords() const {
    int kingIdx;
    if (IsInCheck(Color::White, kingIdx)) {
        return Index0X88ToCoords(kingIdx);
    }
    if (IsInCheck(Color::Black, kingIdx)) {
        return Index0X88ToCoords(kingIdx);
    }
    return {-1, -1};
}

// Stops at the first legal move, which makes it cheap in most positions; only mate and stalemate
// need the full search.
bool Chessboard::HasAnyLegalMoves(Color color) {
    for (int i = 0; i < 64; ++i) {
        const int idx = IndexToIndex0X88(i);
        const uint8_t value = m_Board[idx];
        if (value == k_EmptySquare || BoardValueToColor(value) != color) {
            continue;
        }
        Move move;
        if (GetMoves(idx).Next(move)) {
            return true;
        }
    }
    return false;
}

void Chessboard::MakeMove(const Move& move, Piece promotionPiece) {
    uint8_t* board = m_Board.data();
    const bool kingLeavesOrIsTaken = IsKingValue(board[move.TargetIdx]) || IsKingValue(board[move.CaptureIdx]);
    const bool kingsTouched = kingLeavesOrIsTaken || IsKingValue(board[move.StartIdx]) ||
                              IsKingValue(move.StartValue) || promotionPiece == Piece::King;
    // The common case: the only king of the mover's colour walks to a square without a king.
    const int slot = ColorSlot(BoardValueToColor(move.StartValue));
    const bool singleKingWalks = IsKingValue(move.StartValue) && promotionPiece == Piece::None &&
                                 !kingLeavesOrIsTaken && slot >= 0 && m_KingCount[slot] == 1 &&
                                 m_KingIdx[slot] == move.StartIdx;
    MakeMoveOnBoard(board, move, promotionPiece);
    if (!kingsTouched) {
        return;
    }
    if (singleKingWalks) {
        m_KingIdx[slot] = move.TargetIdx;
    } else {
        RecountKings();
    }
}

void Chessboard::UnmakeMove(const Move& move) {
    uint8_t* board = m_Board.data();
    const bool kingsTouched = IsKingValue(board[move.StartIdx]) || IsKingValue(board[move.TargetIdx]) ||
                              IsKingValue(board[move.CaptureIdx]) || IsKingValue(move.StartValue) ||
                              IsKingValue(move.CapturedValue);
    const int slot = ColorSlot(BoardValueToColor(move.StartValue));
    const bool singleKingWalksBack = IsKingValue(move.StartValue) && !IsKingValue(move.CapturedValue) && slot >= 0 &&
                                     m_KingCount[slot] == 1 && m_KingIdx[slot] == move.TargetIdx &&
                                     board[move.StartIdx] == k_EmptySquare;
    UnmakeMoveOnBoard(board, move);
    if (singleKingWalksBack) {
        m_KingIdx[slot] = move.StartIdx;
    } else if (kingsTouched) {
        RecountKings();
    }
}

void Chessboard::UndoLastMove() {
    // Does nothing while the recorded last move is empty.
    if (!m_LastMove.IsEmpty()) {
        UnmakeMove(m_LastMove);
    }
}

bool Chessboard::TryMove(int startIdx, int targetIdx, Piece promotionPiece, MoveResult& result) {
    result = MoveResult::None;
    // Moves arrive from the other device: an index off the board or a promotion value that is not a piece
    // would otherwise reach past the board array and the hash table.
    if (!IsBoardSquare(startIdx) || static_cast<uint8_t>(promotionPiece) > k_QueenValue) {
        return false;
    }
    if (BoardValueToColor(m_Board[startIdx]) != CurrentPlayer) {
        return false;
    }
    Move move;
    if (!IsLegalMove(startIdx, targetIdx, move)) {
        return false;
    }
    MakeMove(move, promotionPiece);

    ++m_HalfMoveCountSincePawnMoveOrCapture;
    if (move.CapturedValue != k_EmptySquare || IsPawn(BoardValueToPiece(move.StartValue))) {
        m_HalfMoveCountSincePawnMoveOrCapture = 0;
    }
    m_CurrentEnPassantTargetIdx = move.EnPassantTargetIdx;

    const Color replying = NextPlayer();
    const bool inCheck = IsInCheck(replying);
    const bool canMove = HasAnyLegalMoves(replying);
    if (!canMove) {
        if (inCheck) {
            result = CurrentPlayer == Color::White ? MoveResult::BlackCheckmated : MoveResult::WhiteCheckmated;
        } else {
            result = MoveResult::StaleMate;
        }
    }
    m_LastMove = move;
    CurrentPlayer = replying;

    const uint64_t key = ZobristHashing::HashPosition(m_Board, CurrentPlayer);
    const int32_t count = ++m_PositionCountsByHash[key];
    m_CanDrawBeClaimed = count > 2 || m_HalfMoveCountSincePawnMoveOrCapture >= 100;
    return true;
}

}  // namespace MultiPlayerChess
