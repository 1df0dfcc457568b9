#include "rules/chess/Chessboard.h"

#include <bit>
#include <cctype>
#include <cstring>

#include "rules/chess/Invariants.h"
#include "rules/chess/ZobristHashing.h"

namespace MultiPlayerChess {

namespace {

constexpr int8_t k_WhitePawnOffsets[] = {-16, -32, -15, -17};
constexpr int8_t k_BlackPawnOffsets[] = {16, 32, 15, 17};
constexpr int8_t k_KnightOffsets[] = {-14, -18, 18, 14, -31, -33, 33, 31};
constexpr int8_t k_KingOffsets[] = {-1, 1, -2, 2, -15, 15, -16, -17, 16, 17};
constexpr int8_t k_BishopOffsets[] = {-15, 15, -17, 17};
constexpr int8_t k_RookOffsets[] = {-1, 1, -16, 16};
constexpr int8_t k_QueenOffsets[] = {-1, 1, -15, 15, -16, -17, 16, 17};

constexpr uint8_t k_PieceMask = 7;
constexpr uint8_t k_PawnValue = static_cast<uint8_t>(Piece::WhitePawn);
constexpr uint8_t k_BlackPawnValue = static_cast<uint8_t>(Piece::BlackPawn);
constexpr uint8_t k_KnightValue = static_cast<uint8_t>(Piece::Knight);
constexpr uint8_t k_KingValue = static_cast<uint8_t>(Piece::King);
constexpr uint8_t k_BishopValue = static_cast<uint8_t>(Piece::Bishop);
constexpr uint8_t k_RookValue = static_cast<uint8_t>(Piece::Rook);
constexpr uint8_t k_QueenValue = static_cast<uint8_t>(Piece::Queen);

constexpr bool IsPawnValue(uint8_t piece) {
    return piece == k_PawnValue || piece == k_BlackPawnValue;
}
constexpr bool IsLastRank(int index) {
    return index < 8 || (index >= 112 && index < 120);
}
constexpr bool IsOff(int index) {
    return (index & 0x88) != 0;
}
// The square number 0 to 63 (8 x rank + file) of a board index, for one-bit-per-square masks.
constexpr int SquareNumber(int index) {
    return (index + (index & 7)) >> 1;
}
constexpr uint64_t SquareBit(int index) {
    return 1ull << SquareNumber(index);
}
inline bool IsKingValue(uint8_t value) {
    return (value & k_PieceMask) == k_KingValue;
}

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

// The raw board updates, shared by the public make/unmake and by the legality test inside move generation.
inline void MakeMoveOnBoard(uint8_t* board, const Move& move, Piece promotionPiece) {
    board[move.StartIdx] = Chessboard::k_EmptySquare;
    board[move.CaptureIdx] = Chessboard::k_EmptySquare;
    const uint8_t moved =
        promotionPiece != Piece::None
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
        const uint8_t rook =
            static_cast<uint8_t>(static_cast<uint8_t>(Chessboard::BoardValueToColor(move.StartValue)) |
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

// What an enemy piece on a square can do to the attacked square, by board value, one table per attackee
// colour (White, Black, None). Every piece whose colour differs from the attackee's attacks; with None, all
// do.
enum AttackerFlag : uint8_t {
    k_OrthogonalSlider = 1,  // rook or queen
    k_DiagonalSlider = 2,    // bishop or queen
    k_Adjacent = 4,          // king
    k_PawnBelow = 8,         // white pawn: attacks towards rank 0, so it stands at a positive offset
    k_PawnAbove = 16,        // black pawn
    k_Leaper = 32,           // knight
};

constexpr uint8_t PieceAttackerFlags(uint8_t piece) {
    switch (piece) {
        case k_PawnValue:
            return k_PawnBelow;
        case k_BlackPawnValue:
            return k_PawnAbove;
        case k_KnightValue:
            return k_Leaper;
        case k_KingValue:
            return k_Adjacent;
        case k_BishopValue:
            return k_DiagonalSlider;
        case k_RookValue:
            return k_OrthogonalSlider;
        case k_QueenValue:
            return k_OrthogonalSlider | k_DiagonalSlider;
        default:
            return 0;
    }
}

using AttackerTable = std::array<uint8_t, 256>;

constexpr AttackerTable MakeAttackerTable(Color attackee) {
    AttackerTable table{};
    for (int value = 1; value < 256; ++value) {
        const uint8_t v = static_cast<uint8_t>(value);
        if (Chessboard::BoardValueToColor(v) != attackee) {
            table[value] = PieceAttackerFlags(v & k_PieceMask);
        }
    }
    return table;
}

constexpr std::array<AttackerTable, 3> k_AttackerTables = {
    MakeAttackerTable(Color::White), MakeAttackerTable(Color::Black), MakeAttackerTable(Color::None)};

inline const AttackerTable& AttackersOf(Color attackee) {
    switch (attackee) {
        case Color::White:
            return k_AttackerTables[0];
        case Color::Black:
            return k_AttackerTables[1];
        default:
            return k_AttackerTables[2];
    }
}

// One ray from the square: the first piece met decides; next to the square more kinds of piece reach.
template <int Offset>
inline bool RayAttacks(const uint8_t* board, const AttackerTable& attackers, int squareIdx) {
    constexpr bool diagonal = Offset != 1 && Offset != -1 && Offset != 16 && Offset != -16;
    constexpr uint8_t slider = diagonal ? k_DiagonalSlider : k_OrthogonalSlider;
    constexpr uint8_t pawn = !diagonal ? 0 : (Offset > 0 ? k_PawnBelow : k_PawnAbove);
    int idx = squareIdx + Offset;
    if (IsOff(idx)) {
        return false;
    }
    uint8_t value = board[idx];
    if (value != Chessboard::k_EmptySquare) {
        return (attackers[value] & (slider | k_Adjacent | pawn)) != 0;
    }
    for (idx += Offset; !IsOff(idx); idx += Offset) {
        value = board[idx];
        if (value != Chessboard::k_EmptySquare) {
            return (attackers[value] & slider) != 0;
        }
    }
    return false;
}

// An enemy knight is recognised by its piece and colour bits alone.
struct KnightTest {
    uint8_t mask;
    uint8_t value;
};

inline KnightTest EnemyKnightOf(Color attackee) {
    switch (attackee) {
        case Color::White:
            return {0x17, k_KnightValue};  // a knight without the white bit
        case Color::Black:
            return {0x17, static_cast<uint8_t>(k_KnightValue | static_cast<uint8_t>(Color::White))};
        default:
            return {0x07, k_KnightValue};
    }
}

// The eight knight squares around each square, with 128 standing in for a square off the board (its 0xFF
// is no knight), so that the knight test needs no branch.
using KnightSquares = std::array<std::array<uint8_t, 8>, 128>;

constexpr KnightSquares MakeKnightSquares() {
    KnightSquares squares{};
    for (int idx = 0; idx < 128; ++idx) {
        for (int k = 0; k < 8; ++k) {
            const int target = idx + k_KnightOffsets[k];
            squares[idx][k] =
                static_cast<uint8_t>(IsOff(idx) || IsOff(target) ? Chessboard::k_InvalidSquareIdx : target);
        }
    }
    return squares;
}

constexpr KnightSquares k_KnightSquares = MakeKnightSquares();

// For the knight and the king: the squares on the board that the offsets reach from each square, in the
// offsets' order, so that walking them needs no test for the board's edge.
struct StepTargets {
    uint8_t count = 0;
    std::array<uint8_t, 10> squares{};
};

template <size_t N>
constexpr std::array<StepTargets, 128> MakeStepTargets(const int8_t (&offsets)[N]) {
    std::array<StepTargets, 128> all{};
    for (int idx = 0; idx < 128; ++idx) {
        for (const int8_t offset : offsets) {
            const int target = idx + offset;
            if (!IsOff(idx) && !IsOff(target)) {
                all[idx].squares[all[idx].count++] = static_cast<uint8_t>(target);
            }
        }
    }
    return all;
}

constexpr std::array<StepTargets, 128> k_KnightTargets = MakeStepTargets(k_KnightOffsets);
constexpr std::array<StepTargets, 128> k_KingTargets = MakeStepTargets(k_KingOffsets);

inline bool IsAttackedOnBoard(const uint8_t* board, int squareIdx, const AttackerTable& attackers,
                              KnightTest knight) {
    const uint8_t* around = k_KnightSquares[squareIdx].data();
    const auto knightOn = [&](int k) { return (board[around[k]] & knight.mask) == knight.value; };
    const bool knights = knightOn(0) | knightOn(1) | knightOn(2) | knightOn(3) | knightOn(4) | knightOn(5) |
                         knightOn(6) | knightOn(7);
    return knights || RayAttacks<-1>(board, attackers, squareIdx) ||
           RayAttacks<1>(board, attackers, squareIdx) || RayAttacks<-15>(board, attackers, squareIdx) ||
           RayAttacks<15>(board, attackers, squareIdx) || RayAttacks<-16>(board, attackers, squareIdx) ||
           RayAttacks<-17>(board, attackers, squareIdx) || RayAttacks<16>(board, attackers, squareIdx) ||
           RayAttacks<17>(board, attackers, squareIdx);
}

// The attack test for one attackee colour, with its tables looked up once.
struct AttackTest {
    const AttackerTable& attackers;
    KnightTest knight;
    explicit AttackTest(Color attackee) : attackers(AttackersOf(attackee)), knight(EnemyKnightOf(attackee)) {}
    bool operator()(const uint8_t* board, int squareIdx) const {
        return IsAttackedOnBoard(board, squareIdx, attackers, knight);
    }
};

bool IsAttackedOnBoard(const uint8_t* board, int squareIdx, Color attackeeColor) {
    return AttackTest(attackeeColor)(board, squareIdx);
}

}  // namespace

const std::array<std::span<const int8_t>, 8> Chessboard::s_MovementOffsetsByPiece = {
    std::span<const int8_t>(),
    std::span<const int8_t>(k_WhitePawnOffsets),
    std::span<const int8_t>(k_BlackPawnOffsets),
    std::span<const int8_t>(k_KnightOffsets),
    std::span<const int8_t>(k_KingOffsets),
    std::span<const int8_t>(k_BishopOffsets),
    std::span<const int8_t>(k_RookOffsets),
    std::span<const int8_t>(k_QueenOffsets),
};

Chessboard::Chessboard() {
    SetInitialPosition();
}

Piece Chessboard::CharToPiece(char c, Color color) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'b':
            return Piece::Bishop;
        case 'k':
            return Piece::King;
        case 'n':
            return Piece::Knight;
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

std::pair<Piece, Color> Chessboard::GetPiece(int rank, int file) const {
    if (rank < 0 || rank > 7 || file < 0 || file > 7) {
        return {Piece::None, Color::None};
    }
    return GetPiece(CoordsToIndex0X88(rank, file));
}

void Chessboard::SetPiece(int index, Piece piece, Color color, bool virgin) {
    if (!IsBoardSquare(index)) {
        return;
    }
    const uint8_t old = m_Board[index];
    uint8_t value = PieceToBoardValue(piece, color);
    if (virgin) {
        value |= k_VirginMask;
    }
    m_Board[index] = value;
    if (IsKingValue(old) || IsKingValue(value)) {
        RecountKings();
    }
    CheckInvariants();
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
    m_Board[k_InvalidSquareIdx] = 0xFF;
    for (int i = 0; i < 64; ++i) {
        m_Board[IndexToIndex0X88(i)] = k_EmptySquare;
    }
    m_KingIdx = {k_InvalidSquareIdx, k_InvalidSquareIdx};
    m_KingCount = {0, 0};
}

void Chessboard::SetRankPieces(int rank, std::string_view text) {
    for (int file = 0; file < 8 && file < static_cast<int>(text.size()); ++file) {
        const char c = text[file];
        if (c == '.') {
            continue;
        }
        const Color color = std::isupper(static_cast<unsigned char>(c)) ? Color::White : Color::Black;
        const Piece piece = CharToPiece(c, color);
        uint8_t value = PieceToBoardValue(piece, color);
        if (piece == Piece::King || piece == Piece::Rook) {
            value |= k_VirginMask;
        }
        m_Board[CoordsToIndex0X88(rank, file)] = value;
    }
    RecountKings();
}

namespace {

// One bit per square number (8 x rank + file) for the last level of perft, where the moves are counted and
// not walked one by one. Directions 0 to 3 go towards higher square numbers, 4 to 7 towards lower ones.
constexpr int k_RankDeltas[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int k_FileDeltas[8] = {1, 0, -1, 1, -1, 0, 1, -1};

struct SquareTables {
    std::array<std::array<uint64_t, 64>, 8> rays{};  // every square from a square to the edge, itself not
    std::array<uint64_t, 64> knight{};
};

constexpr SquareTables MakeSquareTables() {
    SquareTables tables;
    for (int sq = 0; sq < 64; ++sq) {
        const int rank = sq >> 3;
        const int file = sq & 7;
        for (int dir = 0; dir < 8; ++dir) {
            for (int r = rank + k_RankDeltas[dir], f = file + k_FileDeltas[dir];
                 r >= 0 && r < 8 && f >= 0 && f < 8; r += k_RankDeltas[dir], f += k_FileDeltas[dir]) {
                tables.rays[dir][sq] |= 1ull << (8 * r + f);
            }
        }
        for (const int offset : k_KnightOffsets) {
            const int target = Chessboard::IndexToIndex0X88(sq) + offset;
            if (!IsOff(target)) {
                tables.knight[sq] |= SquareBit(target);
            }
        }
    }
    return tables;
}

constexpr SquareTables k_SquareTables = MakeSquareTables();

// The squares a slider reaches along one direction: up to the first piece, that one included.
template <int Dir>
inline uint64_t RayReach(int sq, uint64_t occupied) {
    uint64_t ray = k_SquareTables.rays[Dir][sq];
    const uint64_t blockers = ray & occupied;
    if (blockers != 0) {
        const int first = Dir < 4 ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
        ray ^= k_SquareTables.rays[Dir][first];
    }
    return ray;
}

inline uint64_t OrthogonalReach(int sq, uint64_t occupied) {
    return RayReach<0>(sq, occupied) | RayReach<1>(sq, occupied) | RayReach<4>(sq, occupied) |
           RayReach<5>(sq, occupied);
}

inline uint64_t DiagonalReach(int sq, uint64_t occupied) {
    return RayReach<2>(sq, occupied) | RayReach<3>(sq, occupied) | RayReach<6>(sq, occupied) |
           RayReach<7>(sq, occupied);
}

constexpr uint64_t k_LowBits = 0x0101010101010101ull;
constexpr uint64_t k_FileA = k_LowBits;
constexpr uint64_t k_FileH = k_LowBits << 7;
constexpr uint64_t k_LastRanks = 0xFF000000000000FFull;

// Counted without the processor's own instruction, which the baseline x86-64 target lacks (the library call
// that stands in for it costs more than this).
constexpr int CountBits(uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
}

// The low bit of each byte gathered into one byte, file 0 in bit 0.
inline uint64_t GatherLowBits(uint64_t bits) {
    return (bits * 0x0102040810204080ull) >> 56;
}

// Moves to the last rank count once for each promotion piece.
inline uint64_t CountWithPromotions(uint64_t targets) {
    return static_cast<uint64_t>(CountBits(targets & ~k_LastRanks) + 4 * CountBits(targets & k_LastRanks));
}

// Steps, double steps and captures of pawns that are neither pinned nor beside an en passant chance.
inline uint64_t CountPawnsTogether(uint64_t pawns, bool white, uint64_t occupied, uint64_t enemy,
                                   uint64_t allowed) {
    uint64_t single, twice, towardsH, towardsA;
    if (white) {
        single = (pawns >> 8) & ~occupied;
        twice = ((single & (0xFFull << 40)) >> 8) & ~occupied;
        towardsH = ((pawns & ~k_FileH) >> 7) & enemy;
        towardsA = ((pawns & ~k_FileA) >> 9) & enemy;
    } else {
        single = (pawns << 8) & ~occupied;
        twice = ((single & (0xFFull << 16)) << 8) & ~occupied;
        towardsA = ((pawns & ~k_FileA) << 7) & enemy;
        towardsH = ((pawns & ~k_FileH) << 9) & enemy;
    }
    return CountWithPromotions(single & allowed) + CountWithPromotions(twice & allowed) +
           CountWithPromotions(towardsH & allowed) + CountWithPromotions(towardsA & allowed);
}

// The pieces of a position as square sets, read from the board a rank (eight bytes) at a time.
struct SquareSets {
    uint64_t occupied = 0;
    uint64_t whites = 0;
    uint64_t orthogonalSliders = 0;
    uint64_t diagonalSliders = 0;
    uint64_t knights = 0;
};

// Checks and pins along the eight lines from a king.
struct RaySearch {
    const uint8_t* board;
    const AttackerTable& attackers;
    Color color;
    int kingIdx;
    int kingSq;
    uint64_t occupied;
    uint64_t own;
    uint64_t orthogonalSliders;  // of the other side
    uint64_t diagonalSliders;
    int checkers = 0;
    uint64_t checkTargets = 0;

    template <int Dir>
    void Look(Chessboard::KingSafety& safety) {
        constexpr int offset = 16 * k_RankDeltas[Dir] + k_FileDeltas[Dir];
        constexpr bool orthogonal = k_RankDeltas[Dir] == 0 || k_FileDeltas[Dir] == 0;
        constexpr uint8_t slider = orthogonal ? k_OrthogonalSlider : k_DiagonalSlider;
        constexpr uint8_t pawn = orthogonal ? 0 : (offset > 0 ? k_PawnBelow : k_PawnAbove);
        const uint64_t sliders = orthogonal ? orthogonalSliders : diagonalSliders;
        const int next = kingIdx + offset;
        if (IsOff(next)) {
            return;
        }
        // Next to the king more kinds of piece reach.
        const uint8_t adjacent = board[next];
        if (adjacent != Chessboard::k_EmptySquare && Chessboard::BoardValueToColor(adjacent) != color) {
            if ((attackers[adjacent] & (slider | k_Adjacent | pawn)) != 0) {
                ++checkers;
                checkTargets |= SquareBit(next);
            }
            return;
        }
        if ((k_SquareTables.rays[Dir][kingSq] & sliders) == 0) {
            return;
        }
        const uint64_t reach = RayReach<Dir>(kingSq, occupied);
        const uint64_t first = reach & occupied;
        if ((first & sliders) != 0) {
            ++checkers;
            checkTargets |= reach;
        } else if ((first & own) != 0) {
            const uint64_t beyond = RayReach<Dir>(kingSq, occupied & ~first);
            if ((beyond & ~first & sliders) != 0) {
                safety.pinned |= first;
                safety.pinnedIdx[safety.pinCount] = Chessboard::IndexToIndex0X88(std::countr_zero(first));
                safety.pinLines[safety.pinCount] = beyond;
                ++safety.pinCount;
            }
        }
    }
};

}  // namespace

uint64_t Chessboard::KingSafety::TargetsFor(int idx) const {
    uint64_t allowed = checkTargets;
    if ((pinned & SquareBit(idx)) != 0) {
        for (int n = 0; n < pinCount; ++n) {
            if (pinnedIdx[n] == idx) {
                allowed &= pinLines[n];
            }
        }
    }
    return allowed;
}

Chessboard::MoveSequence Chessboard::GetMoves(int startIdx) {
    if (!IsBoardSquare(startIdx) || m_Board[startIdx] == k_EmptySquare) {
        MoveSequence sequence;
        sequence.m_Chessboard = this;
        return sequence;  // an empty sequence: no offsets to walk
    }
    return GetMoves(startIdx, FindKingSafety(BoardValueToColor(m_Board[startIdx])));
}

Chessboard::MoveSequence Chessboard::GetMoves(int startIdx, const KingSafety& safety) {
    CheckInvariants();
    MoveSequence sequence;
    sequence.m_Chessboard = this;
    if (!IsBoardSquare(startIdx) || m_Board[startIdx] == k_EmptySquare) {
        return sequence;
    }
    const uint8_t value = m_Board[startIdx];
    const Piece piece = BoardValueToPiece(value);
    const std::span<const int8_t> offsets = s_MovementOffsetsByPiece[static_cast<uint8_t>(piece)];
    sequence.m_Offset = offsets.data();
    sequence.m_OffsetsEnd = offsets.data() + offsets.size();
    sequence.m_StartIdx = startIdx;
    sequence.m_CurrentIdx = startIdx;
    sequence.m_MaxSteps = piece <= Piece::King ? 1 : 7;
    sequence.m_IsKing = piece == Piece::King;
    sequence.m_IsPawn = IsPawn(piece);
    sequence.m_StartValue = value;
    sequence.m_Color = BoardValueToColor(value);
    BG_CHESS_ASSERT(safety.color == sequence.m_Color);
    sequence.m_OwnKingIdx = safety.kingIdx;
    sequence.m_OwnKingIsUnique = safety.kingCount == 1;
    sequence.m_TestEachMove = safety.kingCount > 1;
    sequence.m_AllowedTargets = safety.TargetsFor(startIdx);
    return sequence;
}

// Pins and checks by the same rule as the attack test: every piece of the other colour attacks as its kind
// does. A piece of its own colour that is the only one between the king and a slider of the other side that
// reaches along that line is pinned to it.
Chessboard::KingSafety Chessboard::FindKingSafety(Color color) const {
    KingSafety safety;
    safety.color = color;
    const uint8_t* board = m_Board.data();
    SquareSets sets;
    for (int rank = 0; rank < 8; ++rank) {
        uint64_t bytes;
        std::memcpy(&bytes, board + 16 * rank, sizeof bytes);
        const int shift = 8 * rank;
        sets.occupied |=
            GatherLowBits(((((bytes & (0x7F * k_LowBits)) + 0x7F * k_LowBits) | bytes) >> 7) & k_LowBits)
            << shift;
        sets.whites |= GatherLowBits((bytes >> 4) & k_LowBits) << shift;
        // Rook or queen: piece bits 1 and 2; bishop or queen: bits 0 and 2; knight: 0 and 1 without 2.
        sets.orthogonalSliders |= GatherLowBits((bytes >> 1) & (bytes >> 2) & k_LowBits) << shift;
        sets.diagonalSliders |= GatherLowBits(bytes & (bytes >> 2) & k_LowBits) << shift;
        sets.knights |= GatherLowBits(bytes & (bytes >> 1) & ~(bytes >> 2) & k_LowBits) << shift;
    }
    safety.occupied = sets.occupied;
    safety.whites = sets.whites;
    const int slot = ColorSlot(color);
    if (slot < 0) {
        return safety;
    }
    safety.kingCount = m_KingCount[slot];
    safety.kingIdx = m_KingIdx[slot];
    if (safety.kingCount != 1) {
        return safety;  // no king to expose, or several, whose moves are tested one by one
    }
    const uint64_t own = color == Color::White ? sets.whites : sets.occupied & ~sets.whites;
    const uint64_t enemy = sets.occupied & ~own;
    RaySearch search{board,
                     AttackersOf(color),
                     color,
                     safety.kingIdx,
                     SquareNumber(safety.kingIdx),
                     sets.occupied,
                     own,
                     sets.orthogonalSliders & enemy,
                     sets.diagonalSliders & enemy};
    const uint64_t knightCheckers = k_SquareTables.knight[search.kingSq] & sets.knights & enemy;
    search.checkers = CountBits(knightCheckers);
    search.checkTargets = knightCheckers;
    search.Look<0>(safety);
    search.Look<1>(safety);
    search.Look<2>(safety);
    search.Look<3>(safety);
    search.Look<4>(safety);
    search.Look<5>(safety);
    search.Look<6>(safety);
    search.Look<7>(safety);
    safety.checkTargets = search.checkers == 0 ? ~0ull : search.checkers == 1 ? search.checkTargets : 0;
    return safety;
}

void Chessboard::CheckInvariants() const {
#if BG_CHESS_CHECKS_INVARIANTS
    BG_CHESS_ASSERT(m_Board[k_InvalidSquareIdx] == 0xFF);
    std::array<int, 2> kingIdx{k_InvalidSquareIdx, k_InvalidSquareIdx};
    std::array<int, 2> kingCount{0, 0};
    for (int idx = 0; idx < 128; ++idx) {
        const uint8_t value = m_Board[idx];
        if (IsOff(idx)) {
            BG_CHESS_ASSERT(value == k_EmptySquare);  // the unused half of the 0x88 layout stays empty
            continue;
        }
        if (value == k_EmptySquare) {
            continue;
        }
        const uint8_t piece = value & k_PieceMask;
        const uint8_t colorBits = value & 0x30;
        // A piece and exactly one colour, nothing in the unused bits, and pawns that move their colour's way.
        BG_CHESS_ASSERT(piece != 0);
        BG_CHESS_ASSERT(colorBits == static_cast<uint8_t>(Color::White) ||
                        colorBits == static_cast<uint8_t>(Color::Black));
        BG_CHESS_ASSERT((value & 0x88) == 0);
        BG_CHESS_ASSERT(piece != k_PawnValue || colorBits == static_cast<uint8_t>(Color::White));
        BG_CHESS_ASSERT(piece != k_BlackPawnValue || colorBits == static_cast<uint8_t>(Color::Black));
        if (piece == k_KingValue) {
            const int slot = ColorSlot(BoardValueToColor(value));
            if (kingCount[slot]++ == 0) {
                kingIdx[slot] = idx;
            }
        }
    }
    // The kept king squares and counts agree with the board.
    BG_CHESS_ASSERT(kingIdx == m_KingIdx);
    BG_CHESS_ASSERT(kingCount == m_KingCount);
    BG_CHESS_ASSERT(m_CurrentEnPassantTargetIdx == k_InvalidSquareIdx ||
                    IsBoardSquare(m_CurrentEnPassantTargetIdx));
#endif
}

int Chessboard::FirstKingIdx(Color color) const {
    const int slot = ColorSlot(color);
    return slot < 0 ? k_InvalidSquareIdx : m_KingIdx[slot];
}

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

namespace {

// The legality test of a candidate that is not castling: MakeMove without promotion, the check test of the
// mover's king, UnmakeMove. True when the king is safe.
inline bool KeepsKingSafe(uint8_t* board, int startIdx, int target, int captureIdx, uint8_t startValue,
                          uint8_t capturedValue, int kingIdx, const AttackTest& isAttacked) {
    // The target's own value is put back too: en passant asked for the side not to move can meet a piece
    // there, and a move sequence leaves the board as it found it.
    const uint8_t targetValue = board[target];
    board[startIdx] = Chessboard::k_EmptySquare;
    board[captureIdx] = Chessboard::k_EmptySquare;
    board[target] = startValue & static_cast<uint8_t>(~Chessboard::k_VirginMask);
    const bool inCheck = kingIdx != Chessboard::k_InvalidSquareIdx && isAttacked(board, kingIdx);
    board[startIdx] = startValue;
    board[target] = targetValue;
    board[captureIdx] = capturedValue;
    return !inCheck;
}

// Castling moves the rook too; a second king of the same colour needs the scan for the first one.
inline bool MadeKingMoveIsSafe(uint8_t* board, const Move& candidate, bool kingIsUnique, Color color) {
    MakeMoveOnBoard(board, candidate, Piece::None);
    const int kingIdx = kingIsUnique ? candidate.TargetIdx : ScanForKing(board, color);
    const bool safe = kingIdx == Chessboard::k_InvalidSquareIdx || !IsAttackedOnBoard(board, kingIdx, color);
    UnmakeMoveOnBoard(board, candidate);
    return safe;
}

inline bool IsOwn(uint8_t value, uint8_t ownWhiteBit) {
    return value != Chessboard::k_EmptySquare && (value & static_cast<uint8_t>(Color::White)) == ownWhiteBit;
}

}  // namespace

// Board writes are byte writes, which the compiler must assume alias the members: the walks work on locals
// and store their position back only when they stop. A walk either stops at the next legal move (returning 1)
// or, when counting, runs to the end and returns how many legal moves it passed.
template <bool Counting>
int Chessboard::MoveSequence::WalkSlides(Move& move) {
    int count = 0;
    uint8_t* board = m_Chessboard->m_Board.data();
    const int8_t* offsetIt = m_Offset;
    const int8_t* const offsetsEnd = m_OffsetsEnd;
    int step = m_Step;
    int current = m_CurrentIdx;
    const int startIdx = m_StartIdx;
    const int maxSteps = m_MaxSteps;
    const uint8_t startValue = m_StartValue;
    const Color color = m_Color;
    const uint8_t ownWhiteBit = color == Color::White ? static_cast<uint8_t>(Color::White) : 0;
    const AttackTest isAttacked(color);
    const int targetFilter = m_TargetFilter;
    const int kingIdx = m_OwnKingIdx;
    const bool testEachMove = m_TestEachMove;
    const uint64_t allowed = m_AllowedTargets;

    for (; offsetIt != offsetsEnd; ++offsetIt, step = 0, current = startIdx) {
        const int offset = *offsetIt;
        while (step < maxSteps) {
            const int target = current + offset;
            current = target;
            ++step;
            if (IsOff(target)) {
                break;
            }
            const uint8_t capturedValue = board[target];
            if (IsOwn(capturedValue, ownWhiteBit)) {
                break;
            }
            if (capturedValue != k_EmptySquare) {
                step = maxSteps;  // a capture ends the ray
            }
            if (targetFilter >= 0 && target != targetFilter) {
                continue;
            }
            const bool safe = testEachMove ? KeepsKingSafe(board, startIdx, target, target, startValue,
                                                           capturedValue, kingIdx, isAttacked)
                                           : (allowed >> SquareNumber(target) & 1) != 0;
            if (safe) {
                if constexpr (Counting) {
                    ++count;
                    continue;
                }
                m_Offset = offsetIt;
                m_Step = step;
                m_CurrentIdx = current;
                move = Move{startIdx, target, startValue, capturedValue, target, k_InvalidSquareIdx};
                return 1;
            }
        }
    }
    m_Offset = offsetIt;
    return count;
}

template <bool Counting>
int Chessboard::MoveSequence::WalkSteps(Move& move) {
    int count = 0;
    Chessboard& chessboard = *m_Chessboard;
    uint8_t* board = chessboard.m_Board.data();
    const int startIdx = m_StartIdx;
    const uint8_t startValue = m_StartValue;
    const Color color = m_Color;
    const uint8_t ownWhiteBit = color == Color::White ? static_cast<uint8_t>(Color::White) : 0;
    const AttackTest isAttacked(color);
    const int targetFilter = m_TargetFilter;
    const bool isKing = m_IsKing;
    // The squares the offsets reach on the board, in the offsets' order; m_Step counts those already tried.
    const StepTargets& targets = isKing ? k_KingTargets[startIdx] : k_KnightTargets[startIdx];
    int tried = m_Step;

    for (; tried < targets.count; ++tried) {
        const int target = targets.squares[tried];
        const int offset = target - startIdx;
        const uint8_t capturedValue = board[target];
        if (IsOwn(capturedValue, ownWhiteBit)) {
            continue;
        }
        const bool castling = isKing && (offset == 2 || offset == -2);
        if (castling && !chessboard.CanCastle(startIdx, offset, color)) {
            continue;
        }
        if (targetFilter >= 0 && target != targetFilter) {
            continue;
        }
        bool safe;
        if (!isKing) {
            safe = m_TestEachMove ? KeepsKingSafe(board, startIdx, target, target, startValue, capturedValue,
                                                  m_OwnKingIdx, isAttacked)
                                  : (m_AllowedTargets >> SquareNumber(target) & 1) != 0;
        } else if (!castling && m_OwnKingIsUnique) {
            // The king alone moves: its square is left empty, so that a slider's line through it reaches on.
            board[startIdx] = k_EmptySquare;
            safe = !isAttacked(board, target);
            board[startIdx] = startValue;
        } else {
            safe = MadeKingMoveIsSafe(
                board, Move{startIdx, target, startValue, capturedValue, target, k_InvalidSquareIdx},
                m_OwnKingIsUnique, color);
        }
        if (safe) {
            if constexpr (Counting) {
                ++count;
                continue;
            }
            m_Step = tried + 1;
            move = Move{startIdx, target, startValue, capturedValue, target, k_InvalidSquareIdx};
            return 1;
        }
    }
    m_Step = tried;
    return count;
}

// The pawn rule: single and double steps onto empty squares, diagonal captures, en passant.
template <bool Counting>
int Chessboard::MoveSequence::WalkPawn(Move& move) {
    int count = 0;
    Chessboard& chessboard = *m_Chessboard;
    uint8_t* board = chessboard.m_Board.data();
    const int8_t* offsetIt = m_Offset;
    const int8_t* const offsetsEnd = m_OffsetsEnd;
    const int startIdx = m_StartIdx;
    const uint8_t startValue = m_StartValue;
    const Color color = m_Color;
    const uint8_t ownWhiteBit = color == Color::White ? static_cast<uint8_t>(Color::White) : 0;
    const AttackTest isAttacked(color);
    const int targetFilter = m_TargetFilter;
    const int enPassantIdx = chessboard.m_CurrentEnPassantTargetIdx;
    const bool onStartRank =
        color == Color::White ? (startIdx >= 96 && startIdx <= 103) : (startIdx >= 16 && startIdx <= 23);

    for (; offsetIt != offsetsEnd; ++offsetIt) {
        const int offset = *offsetIt;
        const int target = startIdx + offset;
        if (IsOff(target)) {
            continue;
        }
        const uint8_t targetValue = board[target];
        if (IsOwn(targetValue, ownWhiteBit)) {
            continue;
        }
        int captureIdx = target;
        int enPassantTargetIdx = k_InvalidSquareIdx;
        if ((offset & 1) != 0) {
            // Diagonal: a capture, or en passant of the pawn beside that has just made its double step. With
            // no double step the index is 128, whose slot holds 0xFF, which is no pawn.
            const int besideIdx = offset > 0 ? target - 16 : target + 16;
            const uint8_t pieceThere = board[enPassantIdx] & k_PieceMask;
            if (besideIdx == enPassantIdx && (pieceThere == k_PawnValue || pieceThere == k_BlackPawnValue)) {
                captureIdx = enPassantIdx;
            } else if (targetValue == k_EmptySquare) {
                continue;
            }
        } else {
            if (targetValue != k_EmptySquare) {
                continue;
            }
            if (offset == 32 || offset == -32) {
                if (!onStartRank || board[startIdx + offset / 2] != k_EmptySquare) {
                    continue;
                }
                enPassantTargetIdx = target;
            }
        }
        if (targetFilter >= 0 && target != targetFilter) {
            continue;
        }
        const uint8_t capturedValue = board[captureIdx];
        // En passant empties a square off the pawn's path, which pins do not cover: it is made and tested.
        const bool safe = m_TestEachMove || captureIdx != target
                              ? KeepsKingSafe(board, startIdx, target, captureIdx, startValue, capturedValue,
                                              m_OwnKingIdx, isAttacked)
                              : (m_AllowedTargets >> SquareNumber(target) & 1) != 0;
        if (safe) {
            if constexpr (Counting) {
                ++count;
                continue;
            }
            m_Offset = offsetIt + 1;
            move = Move{startIdx, target, startValue, capturedValue, captureIdx, enPassantTargetIdx};
            return 1;
        }
    }
    m_Offset = offsetIt;
    return count;
}

bool Chessboard::MoveSequence::Next(Move& move) {
    if (m_IsPawn) {
        return WalkPawn<false>(move) != 0;
    }
    return (m_MaxSteps == 1 ? WalkSteps<false>(move) : WalkSlides<false>(move)) != 0;
}

int Chessboard::MoveSequence::CountRemaining() {
    Move unused;
    if (m_IsPawn) {
        return WalkPawn<true>(unused);
    }
    return m_MaxSteps == 1 ? WalkSteps<true>(unused) : WalkSlides<true>(unused);
}

// The same rule as the king's move sequence: a step is tried with the king's square empty, castling is made.
int Chessboard::CountKingMoves(int idx, uint8_t value, const KingSafety& safety) {
    uint8_t* board = m_Board.data();
    const Color color = safety.color;
    const AttackTest attackTest(color);
    const uint8_t ownWhiteBit = color == Color::White ? static_cast<uint8_t>(Color::White) : 0;
    const StepTargets& targets = k_KingTargets[idx];
    int count = 0;
    board[idx] = k_EmptySquare;
    for (int k = 0; k < targets.count; ++k) {
        const int target = targets.squares[k];
        const int offset = target - idx;
        if (IsOwn(board[target], ownWhiteBit) || offset == 2 || offset == -2) {
            continue;
        }
        if (!attackTest(board, target)) {
            ++count;
        }
    }
    board[idx] = value;
    if (IsVirgin(value) && safety.checkTargets == ~0ull) {
        for (const int offset : {-2, 2}) {
            const int target = idx + offset;
            if (!IsOff(target) && !IsOwn(board[target], ownWhiteBit) && CanCastle(idx, offset, color) &&
                MadeKingMoveIsSafe(board, Move{idx, target, value, board[target], target, k_InvalidSquareIdx},
                                   true, color)) {
                ++count;
            }
        }
    }
    return count;
}

// The pawn rule of the move sequence, counted; a move to the last rank counts once for each promotion piece.
int Chessboard::CountPawnMoves(int idx, uint8_t value, int kingIdx, uint64_t allowed) {
    uint8_t* board = m_Board.data();
    const uint8_t piece = value & k_PieceMask;
    const Color color = BoardValueToColor(value);
    const AttackTest attackTest(color);
    const uint8_t ownWhiteBit = color == Color::White ? static_cast<uint8_t>(Color::White) : 0;
    const int8_t* offsets = s_MovementOffsetsByPiece[piece].data();
    const bool onStartRank = color == Color::White ? (idx >= 96 && idx <= 103) : (idx >= 16 && idx <= 23);
    const auto isAllowed = [allowed](int target) { return (allowed >> SquareNumber(target) & 1) != 0; };
    int count = 0;
    const int single = idx + offsets[0];
    if (!IsOff(single) && board[single] == k_EmptySquare) {
        count += isAllowed(single) ? 1 : 0;
        const int twice = idx + offsets[1];
        if (onStartRank && board[twice] == k_EmptySquare && isAllowed(twice)) {
            ++count;
        }
    }
    const int enPassantIdx = m_CurrentEnPassantTargetIdx;
    for (int k = 2; k < 4; ++k) {
        const int offset = offsets[k];
        const int target = idx + offset;
        if (IsOff(target)) {
            continue;
        }
        const uint8_t targetValue = board[target];
        if (IsOwn(targetValue, ownWhiteBit)) {
            continue;
        }
        const int besideIdx = offset > 0 ? target - 16 : target + 16;
        if (besideIdx == enPassantIdx && IsPawnValue(board[enPassantIdx] & k_PieceMask)) {
            count += KeepsKingSafe(board, idx, target, enPassantIdx, value, board[enPassantIdx], kingIdx,
                                   attackTest)
                         ? 1
                         : 0;
        } else if (targetValue != k_EmptySquare && isAllowed(target)) {
            ++count;
        }
    }
    return IsLastRank(single) ? 4 * count : count;
}

uint64_t Chessboard::CountLegalMoves(const KingSafety& safety) {
    uint8_t* board = m_Board.data();
    const Color color = safety.color;
    const bool white = color == Color::White;
    const uint64_t occupied = safety.occupied;
    const uint64_t whites = safety.whites;
    const uint64_t own = white ? whites : occupied & ~whites;
    const uint64_t enemy = occupied & ~own;
    const uint64_t checkTargets = safety.checkTargets;
    const uint8_t ownPawn = white ? k_PawnValue : k_BlackPawnValue;
    // The pawns beside one that has just made its double step go one by one: en passant is made and tested.
    uint64_t besideEnPassant = 0;
    const int enPassantIdx = m_CurrentEnPassantTargetIdx;
    if (IsPawnValue(board[enPassantIdx] & k_PieceMask)) {
        for (const int beside : {enPassantIdx - 1, enPassantIdx + 1}) {
            if (!IsOff(beside)) {
                besideEnPassant |= SquareBit(beside);
            }
        }
    }
    uint64_t pawnsTogether = 0;
    uint64_t count = 0;
    for (uint64_t pieces = own; pieces != 0; pieces &= pieces - 1) {
        const int sq = std::countr_zero(pieces);
        const uint64_t bit = 1ull << sq;
        const int idx = IndexToIndex0X88(sq);
        const uint8_t value = board[idx];
        const uint8_t piece = value & k_PieceMask;
        // Several kings of one colour take the general way.
        if (safety.kingCount > 1) {
            MoveSequence moves = GetMoves(idx, safety);
            const uint64_t found = static_cast<uint64_t>(moves.CountRemaining());
            count += IsPawnValue(piece) && IsLastRank(idx + s_MovementOffsetsByPiece[piece][0]) ? 4 * found
                                                                                                : found;
            continue;
        }
        if (piece == k_KingValue) {
            count += CountKingMoves(idx, value, safety);
            continue;
        }
        const uint64_t allowed = safety.TargetsFor(idx);
        uint64_t reach;
        switch (piece) {
            case k_PawnValue:
            case k_BlackPawnValue:
                if (piece == ownPawn && (bit & (safety.pinned | besideEnPassant)) == 0) {
                    pawnsTogether |= bit;
                } else {
                    count += CountPawnMoves(idx, value, safety.kingIdx, allowed);
                }
                continue;
            case k_KnightValue:
                reach = k_SquareTables.knight[sq];
                break;
            case k_BishopValue:
                reach = DiagonalReach(sq, occupied);
                break;
            case k_RookValue:
                reach = OrthogonalReach(sq, occupied);
                break;
            case k_QueenValue:
                reach = DiagonalReach(sq, occupied) | OrthogonalReach(sq, occupied);
                break;
            default:
                continue;  // a colour without a piece has no moves
        }
        count += static_cast<uint64_t>(CountBits(reach & ~own & allowed));
    }
    if (pawnsTogether != 0) {
        count += CountPawnsTogether(pawnsTogether, white, occupied, enemy, checkTargets);
    }
    return count;
}

bool Chessboard::CanCastle(int kingIdx, int offset, Color color) const {
    const uint8_t* board = m_Board.data();
    if (IsAttackedOnBoard(board, kingIdx, color) || IsAttackedOnBoard(board, kingIdx + offset / 2, color) ||
        IsAttackedOnBoard(board, kingIdx + offset, color)) {
        return false;
    }
    if (!IsVirgin(board[kingIdx])) {
        return false;
    }
    const int rookIdx = offset > 0 ? kingIdx + 3 : kingIdx - 4;
    // A virgin king away from its own square has no corner to castle with.
    if (!IsBoardSquare(rookIdx)) {
        return false;
    }
    const int step = offset > 0 ? 1 : -1;
    for (int idx = kingIdx + step; idx != rookIdx; idx += step) {
        if (board[idx] != k_EmptySquare) {
            return false;
        }
    }
    const uint8_t rook = board[rookIdx];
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
    const bool lastRank = (targetIdx >= 0 && targetIdx <= 7) || (targetIdx >= 112 && targetIdx <= 119);
    return lastRank && IsLegalMove(startIdx, targetIdx);
}

bool Chessboard::IsAttacked(int squareIdx) const {
    if (!IsBoardSquare(squareIdx)) {
        return false;
    }
    const uint8_t value = m_Board[squareIdx];
    if (value == k_EmptySquare) {
        return false;
    }
    return IsAttackedOnBoard(m_Board.data(), squareIdx, BoardValueToColor(value));
}

bool Chessboard::IsAttacked(int squareIdx, Color attackeeColor) const {
    if (!IsBoardSquare(squareIdx)) {
        return false;  // the attack tables cover the board only
    }
    return IsAttackedOnBoard(m_Board.data(), squareIdx, attackeeColor);
}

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

bool Chessboard::HasAnyLegalMoves(Color color) {
    const KingSafety safety = FindKingSafety(color);
    for (int i = 0; i < 64; ++i) {
        const int idx = IndexToIndex0X88(i);
        const uint8_t value = m_Board[idx];
        if (value == k_EmptySquare || BoardValueToColor(value) != color) {
            continue;
        }
        Move move;
        if (GetMoves(idx, safety).Next(move)) {
            return true;
        }
    }
    return false;
}

void Chessboard::MakeMove(const Move& move, Piece promotionPiece) {
    uint8_t* board = m_Board.data();
    const bool kingLeavesOrIsTaken =
        IsKingValue(board[move.TargetIdx]) || IsKingValue(board[move.CaptureIdx]);
    const bool kingsTouched = kingLeavesOrIsTaken || IsKingValue(board[move.StartIdx]) ||
                              IsKingValue(move.StartValue) || promotionPiece == Piece::King;
    // The common case: the only king of the mover's colour walks to a square without a king.
    const int slot = ColorSlot(BoardValueToColor(move.StartValue));
    const bool singleKingWalks = IsKingValue(move.StartValue) && promotionPiece == Piece::None &&
                                 !kingLeavesOrIsTaken && slot >= 0 && m_KingCount[slot] == 1 &&
                                 m_KingIdx[slot] == move.StartIdx;
    MakeMoveOnBoard(board, move, promotionPiece);
    if (singleKingWalks) {
        m_KingIdx[slot] = move.TargetIdx;
    } else if (kingsTouched) {
        RecountKings();
    }
    CheckInvariants();
}

void Chessboard::UnmakeMove(const Move& move) {
    uint8_t* board = m_Board.data();
    const bool kingsTouched = IsKingValue(board[move.StartIdx]) || IsKingValue(board[move.TargetIdx]) ||
                              IsKingValue(board[move.CaptureIdx]) || IsKingValue(move.StartValue) ||
                              IsKingValue(move.CapturedValue);
    const int slot = ColorSlot(BoardValueToColor(move.StartValue));
    const bool singleKingWalksBack =
        IsKingValue(move.StartValue) && !IsKingValue(move.CapturedValue) && slot >= 0 &&
        m_KingCount[slot] == 1 && m_KingIdx[slot] == move.TargetIdx && board[move.StartIdx] == k_EmptySquare;
    UnmakeMoveOnBoard(board, move);
    if (singleKingWalksBack) {
        m_KingIdx[slot] = move.StartIdx;
    } else if (kingsTouched) {
        RecountKings();
    }
    CheckInvariants();
}

void Chessboard::UndoLastMove() {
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
    // A game is played with a king on each side.
    BG_CHESS_ASSERT(m_KingCount[0] >= 1 && m_KingCount[1] >= 1);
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
            result =
                CurrentPlayer == Color::White ? MoveResult::BlackCheckmated : MoveResult::WhiteCheckmated;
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
