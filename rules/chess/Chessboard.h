#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace MultiPlayerChess {

// Colours and pieces are packed into one byte per square and travel in remote calls: the values are fixed.
enum class Color : uint8_t { None = 0, White = 0x10, Black = 0x20 };

enum class Piece : uint8_t {
    None = 0,
    WhitePawn = 1,
    BlackPawn = 2,
    Knight = 3,
    King = 4,
    Bishop = 5,
    Rook = 6,
    Queen = 7,
};

enum class MoveResult : int32_t { None = 0, WhiteCheckmated = 1, BlackCheckmated = 2, StaleMate = 3 };

// One move, complete enough to be undone from the record alone. The all-zero record means "no move".
struct Move {
    int32_t StartIdx = 0;
    int32_t TargetIdx = 0;
    uint8_t StartValue = 0;
    uint8_t CapturedValue = 0;
    int32_t CaptureIdx = 0;
    int32_t EnPassantTargetIdx = 0;

    bool IsEmpty() const { return StartIdx == 0 && TargetIdx == 0; }
    friend bool operator==(const Move&, const Move&) = default;
};

// The online rules engine: one position on a 0x88 board. Rank 0 is Black's back rank, rank 7 White's.
class Chessboard {
public:
    static constexpr uint8_t k_EmptySquare = 0;
    static constexpr uint8_t k_VirginMask = 0x40;
    static constexpr int k_InvalidSquareIdx = 128;
    static constexpr int k_BoardArraySize = 129;
    static constexpr uint8_t MaxBoardValue = 0x67;

    using Squares = std::array<uint8_t, k_BoardArraySize>;

    // Row per piece value; the order of a row is the order in which moves are generated.
    static const std::array<std::span<const int8_t>, 8> s_MovementOffsetsByPiece;

    // The legal moves of one piece, produced one at a time. The pins and checks are those of the position in
    // which the sequence was made; the board is borrowed for the steps that need a test (king moves, en
    // passant, castling) and is unchanged between steps, so a caller may make and unmake moves while
    // iterating.
    class MoveSequence {
    public:
        // Advances to the next legal move; false once the sequence is exhausted.
        bool Next(Move& move);

        // Consumes the rest of the sequence and returns how many legal moves it held.
        int CountRemaining();

        class Iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = Move;
            using difference_type = std::ptrdiff_t;

            Iterator() = default;
            explicit Iterator(MoveSequence* sequence) : m_Sequence(sequence) { ++*this; }
            const Move& operator*() const { return m_Move; }
            const Move* operator->() const { return &m_Move; }
            Iterator& operator++() {
                if (!m_Sequence->Next(m_Move)) {
                    m_Sequence = nullptr;
                }
                return *this;
            }
            void operator++(int) { ++*this; }
            friend bool operator==(const Iterator& it, std::default_sentinel_t) {
                return it.m_Sequence == nullptr;
            }

        private:
            MoveSequence* m_Sequence = nullptr;
            Move m_Move;
        };

        Iterator begin() { return Iterator(this); }
        std::default_sentinel_t end() const { return {}; }

    private:
        friend class Chessboard;
        MoveSequence() = default;
        template <bool Counting>
        int WalkSlides(Move& move);
        template <bool Counting>
        int WalkSteps(Move& move);
        template <bool Counting>
        int WalkPawn(Move& move);

        Chessboard* m_Chessboard = nullptr;
        const int8_t* m_Offset = nullptr;
        const int8_t* m_OffsetsEnd = nullptr;
        int m_StartIdx = 0;
        int m_CurrentIdx = 0;
        int m_Step = 0;
        int m_MaxSteps = 0;
        int m_TargetFilter = -1;  // only moves to this square, or -1 for all
        int m_OwnKingIdx = k_InvalidSquareIdx;
        bool m_OwnKingIsUnique = false;
        // With one king of the mover's colour, the squares (one bit per square number 0 to 63) this piece may
        // go to without exposing it, known from the position's pins and checks; king moves, en passant and
        // castling are tested one by one. With several kings every candidate is made and tested.
        uint64_t m_AllowedTargets = ~0ull;
        bool m_TestEachMove = false;
        bool m_IsKing = false;
        bool m_IsPawn = false;
        uint8_t m_StartValue = 0;
        Color m_Color = Color::None;
    };

    // Sets up the initial position with White to move.
    Chessboard();

    // Coordinates and values.
    static constexpr int CoordsToIndex0X88(int rank, int file) { return 16 * rank + file; }
    static constexpr int IndexToIndex0X88(int i) { return i + (i & ~7); }
    static constexpr std::pair<int, int> Index0X88ToCoords(int index) { return {index >> 4, index & 7}; }
    static constexpr bool IsOffBoardIndex(int index) { return (index & 0x88) != 0; }
    static constexpr Piece BoardValueToPiece(uint8_t value) { return static_cast<Piece>(value & 7); }
    static constexpr Color BoardValueToColor(uint8_t value) {
        if (value == k_EmptySquare) {
            return Color::None;
        }
        return (value & static_cast<uint8_t>(Color::White)) != 0 ? Color::White : Color::Black;
    }
    static constexpr uint8_t PieceToBoardValue(Piece piece, Color color) {
        return static_cast<uint8_t>(static_cast<uint8_t>(piece) | static_cast<uint8_t>(color));
    }
    static constexpr bool IsVirgin(uint8_t value) { return (value & k_VirginMask) != 0; }
    static constexpr bool IsPawn(Piece piece) {
        return piece == Piece::WhitePawn || piece == Piece::BlackPawn;
    }
    static Piece CharToPiece(char c, Color color);
    // True for an index of one of the 64 squares (and so inside the array); indices arrive from the network.
    static constexpr bool IsBoardSquare(int index) {
        return index >= 0 && index < 128 && !IsOffBoardIndex(index);
    }

    // Board access. An index off the board gives (None, None).
    std::pair<Piece, Color> GetPiece(int index) const;
    std::pair<Piece, Color> GetPiece(int rank, int file) const;
    // An index off the board writes nothing and is never virgin.
    void SetPiece(int index, Piece piece, Color color, bool virgin);
    bool IsVirgin(int index) const { return IsBoardSquare(index) && IsVirgin(m_Board[index]); }

    Color CurrentPlayer = Color::White;
    Color NextPlayer() const { return CurrentPlayer == Color::White ? Color::Black : Color::White; }
    bool CanDrawBeClaimed() const { return m_CanDrawBeClaimed; }

    // Rules.
    MoveSequence GetMoves(int startIdx);
    bool IsLegalMove(int startIdx, int targetIdx, Move& move);
    bool IsLegalMove(int startIdx, int targetIdx);
    bool IsLegalPromotionMove(int startIdx, int targetIdx);
    bool IsAttacked(int squareIdx) const;
    bool IsAttacked(int squareIdx, Color attackeeColor) const;
    bool IsInCheck(Color kingColor, int& kingIdx) const;
    bool IsInCheck(Color kingColor) const;
    std::pair<int, int> GetCheckCoords() const;
    bool HasAnyLegalMoves(Color color);
    bool TryMove(int startIdx, int targetIdx, Piece promotionPiece, MoveResult& result);
    void MakeMove(const Move& move, Piece promotionPiece);
    void UnmakeMove(const Move& move);
    void UndoLastMove();

    // Set-up.
    void SetInitialPosition();
    void ClearBoard();
    void SetRankPieces(int rank, std::string_view text);

    // State, read access.
    const Squares& Board() const { return m_Board; }
    int CurrentEnPassantTargetIdx() const { return m_CurrentEnPassantTargetIdx; }
    const Move& LastMove() const { return m_LastMove; }
    int HalfMoveCountSincePawnMoveOrCapture() const { return m_HalfMoveCountSincePawnMoveOrCapture; }
    const std::unordered_map<uint64_t, int32_t>& PositionCountsByHash() const {
        return m_PositionCountsByHash;
    }

    // For tools that set up a position from a description (a game never calls these).
    void SetCurrentEnPassantTargetIdx(int idx) {
        m_CurrentEnPassantTargetIdx = IsBoardSquare(idx) ? idx : k_InvalidSquareIdx;
    }
    void SetHalfMoveCountSincePawnMoveOrCapture(int count) { m_HalfMoveCountSincePawnMoveOrCapture = count; }

private:
    friend class Perft;

    // Where the king of one colour stands, what checks it and which of its pieces are pinned: found once per
    // position and shared by the move sequences of all its pieces.
    struct KingSafety {
        Color color = Color::None;
        int kingCount = 0;
        int kingIdx = k_InvalidSquareIdx;
        uint64_t checkTargets = ~0ull;  // squares that end the check (all when there is none, none for two)
        uint64_t pinned = 0;            // square bits of the pinned pieces
        int pinCount = 0;
        std::array<int, 8> pinnedIdx{};
        std::array<uint64_t, 8> pinLines{};  // from the king to the pinning piece, that piece included
        uint64_t occupied = 0;               // the squares that hold a piece
        uint64_t whites = 0;                 // the squares that hold a white piece

        // Where a piece other than the king on `idx` may go: ends the check and stays on its pin line.
        uint64_t TargetsFor(int idx) const;
    };
    KingSafety FindKingSafety(Color color) const;
    MoveSequence GetMoves(int startIdx, const KingSafety& safety);
    // The number of legal moves of the side of `safety`, a promotion once for each piece it may become: the
    // last level of perft, which needs the count and not the moves.
    uint64_t CountLegalMoves(const KingSafety& safety);
    int CountKingMoves(int idx, uint8_t value, const KingSafety& safety);
    int CountPawnMoves(int idx, uint8_t value, int kingIdx, uint64_t allowed);
    void CheckInvariants() const;

    bool CanCastle(int kingIdx, int offset, Color color) const;
    int FirstKingIdx(Color color) const;
    void RecountKings();

    Squares m_Board{};
    int m_CurrentEnPassantTargetIdx = k_InvalidSquareIdx;
    Move m_LastMove;
    int m_HalfMoveCountSincePawnMoveOrCapture = 0;
    std::unordered_map<uint64_t, int32_t> m_PositionCountsByHash;
    bool m_CanDrawBeClaimed = false;

    // The first king of each colour in index order and the number of kings of that colour, kept in step with
    // every board write so that check tests need no scan. Index 0 is White, 1 Black.
    std::array<int, 2> m_KingIdx{k_InvalidSquareIdx, k_InvalidSquareIdx};
    std::array<int, 2> m_KingCount{0, 0};
};

}  // namespace MultiPlayerChess
