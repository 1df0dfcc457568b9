/*
 * Holds a position as 64 one-byte codes, with a bit mask per team, a running score and a king
 * count, so that moves can be made and taken back without copying snapshots. Tables built at
 * compile time supply the reachable squares, how each square looks to a mover, and each piece's
 * share of the score. VisitTargets is the single source of piece movement: GenerateMoves collects
 * its squares and IsChecked looks for a king among them. Make and Unmake must be paired in
 * last-in, first-out order, because each Undo holds the complete earlier score and masks.
 */
#include "chess/SearchBoard.h"

#include <bit>

#include "chess/AI_Script.h"

namespace Chess {

namespace {

constexpr int kBlack = static_cast<int>(eTeam::BLACK);
constexpr int kWhite = static_cast<int>(eTeam::WHITE);
constexpr int kMid = static_cast<int>(eTeam::MID);
constexpr int kPawn = static_cast<int>(eType::PAWN);
constexpr int kKnight = static_cast<int>(eType::KNIGHT);
constexpr int kBishop = static_cast<int>(eType::BISHOP);
constexpr int kRook = static_cast<int>(eType::ROOK);
constexpr int kKing = static_cast<int>(eType::KING);
constexpr int kQueen = static_cast<int>(eType::QUEEN);
constexpr int kEmpty = static_cast<int>(eType::EMPTY);

// Packs team and type into one byte, the type in the low three bits. Team 1 with type 3 gives 11,
// from which 11 >> 3 returns 1 and 11 & 7 returns 3. Three teams of eight type slots give the 24
// codes that size the lookup tables.
constexpr std::uint8_t Code(int team, int type) {
    return static_cast<std::uint8_t>(team * 8 + type);
}
constexpr int TeamOf(std::uint8_t code) {
    return code >> 3;
}
constexpr int TypeOf(std::uint8_t code) {
    return code & 7;
}
constexpr std::uint8_t kEmptyCode = Code(kMid, kEmpty);
// The one must be 64 bits wide, since squares go up to 63.
constexpr std::uint64_t Bit(int square) {
    return std::uint64_t{1} << square;
}

// Ray directions as (row step, column step): the rook's four, then the bishop's four, in path order, so a
// queen walks all eight in turn.
constexpr int kRayStep[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
// The order here, as in the king's steps, is the order in which moves are generated. Changing it
// can change where a search cuts off and which of several equal moves comes first.
constexpr int kKnightStep[8][2] = {{2, -1}, {2, 1}, {-2, -1}, {-2, 1}, {1, -2}, {-1, -2}, {1, 2}, {-1, 2}};
constexpr int kKingStep[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Reachable squares on an otherwise empty board, numbered row * 8 + column. A ray holds at most
// seven squares, and only entries below the matching length or count are meaningful.
struct Geometry {
    std::uint8_t ray[64][8][7];
    std::uint8_t rayLength[64][8];
    std::uint8_t knight[64][8];
    std::uint8_t knightCount[64];
    std::uint8_t king[64][8];
    std::uint8_t kingCount[64];
};

constexpr bool OnBoard(int row, int column) {
    return row >= 0 && row < 8 && column >= 0 && column < 8;
}

constexpr Geometry BuildGeometry() {
    Geometry g{};
    for (int square = 0; square < 64; ++square) {
        const int row = square / 8;
        const int column = square % 8;
        for (int d = 0; d < 8; ++d) {
            int r = row + kRayStep[d][0];
            int c = column + kRayStep[d][1];
            int length = 0;
            // From square 0 the direction (1, 0) stores 8, 16 and so on to 56, length 7, while
            // (-1, 0) leaves the board at once and has length 0.
            while (OnBoard(r, c)) {
                g.ray[square][d][length++] = static_cast<std::uint8_t>(r * 8 + c);
                r += kRayStep[d][0];
                c += kRayStep[d][1];
            }
            g.rayLength[square][d] = static_cast<std::uint8_t>(length);
        }
        for (int k = 0; k < 8; ++k) {
            const int r = row + kKnightStep[k][0];
            const int c = column + kKnightStep[k][1];
            // Steps off the board are dropped and the rest packed together in step order. For
            // square 0 the knight's list is 17, 10 with a count of 2.
            if (OnBoard(r, c)) {
                g.knight[square][g.knightCount[square]++] = static_cast<std::uint8_t>(r * 8 + c);
            }
        }
        for (int k = 0; k < 8; ++k) {
            const int r = row + kKingStep[k][0];
            const int c = column + kKingStep[k][1];
            if (OnBoard(r, c)) {
                g.king[square][g.kingCount[square]++] = static_cast<std::uint8_t>(r * 8 + c);
            }
        }
    }
    return g;
}

constexpr Geometry kGeometry = BuildGeometry();

// How a square looks to a moving piece of a given team. A square that is both an enemy and of type EMPTY
// (never produced by play) counts as an enemy, as in the snapshot paths.
enum Kind : std::uint8_t { kBlocked = 0, kOpen = 1, kEnemy = 2 };

struct KindTable {
    std::uint8_t kind[3][24];
};

constexpr KindTable BuildKinds() {
    KindTable t{};
    for (int mover = 0; mover < 3; ++mover) {
        for (int code = 0; code < 24; ++code) {
            const int team = code >> 3;
            const int type = code & 7;
            // Only Black and White are enemies of each other, so a piece of team MID can neither
            // capture nor be captured.
            const bool enemy = (mover == kBlack && team == kWhite) || (mover == kWhite && team == kBlack);
            t.kind[mover][code] = enemy ? kEnemy : (type == kEmpty ? kOpen : kBlocked);
        }
    }
    return t;
}

constexpr KindTable kKinds = BuildKinds();

using Contribution = std::array<std::array<std::int32_t, 64>, 24>;

constexpr int MaterialOf(int type) {
    switch (type) {
        case kPawn:
            return AI_Script::pawnMaterial;
        case kKnight:
            return AI_Script::knightMaterial;
        case kBishop:
            return AI_Script::bishopMaterial;
        case kRook:
            return AI_Script::rookMaterial;
        case kQueen:
            return AI_Script::queenMaterial;
        case kKing:
            return AI_Script::kingMaterial;
        default:
            return 0;
    }
}

constexpr int TableOf(int type, bool lateKing, int row, int column) {
    switch (type) {
        case kPawn:
            return AI_Script::PawnPosEval[row][column];
        case kKnight:
            return AI_Script::KnightPosEval[row][column];
        case kBishop:
            return AI_Script::BishopPosEval[row][column];
        case kRook:
            return AI_Script::RookPosEval[row][column];
        case kQueen:
            return AI_Script::QueenPosEval[row][column];
        case kKing:
            return lateKing ? AI_Script::KingPosEval_Lately[row][column]
                            : AI_Script::KingPosEval_Early[row][column];
        default:
            return 0;
    }
}

// Each square's share of the evaluation, so that the evaluation is a sum over squares and a move changes
// three terms of it.
constexpr Contribution BuildContribution(bool hard, bool lateKing) {
    Contribution table{};
    for (int type = 0; type < 8; ++type) {
        for (int square = 0; square < 64; ++square) {
            const int row = square / 8;
            const int column = square % 8;
            // Types without a material value, the empty one included, contribute 0, so a code's
            // unused type slots are harmless to the sum.
            const int material = 5 * MaterialOf(type);
            const int black = hard ? 2 * TableOf(type, lateKing, row, column) : 0;
            // White reads the tables upside down, so one table serves both sides: a white piece on
            // row 1 uses table row 6, just as a black piece on row 6 does. Position counts only
            // when hard is set.
            const int white = hard ? 2 * TableOf(type, lateKing, 7 - row, column) : 0;
            table[Code(kBlack, type)][square] = black + material;
            // White's shares are negative, so a higher total is better for Black.
            table[Code(kWhite, type)][square] = -white - material;
            table[Code(kMid, type)][square] = 0;
        }
    }
    return table;
}

// Indexed by hard, then by lateKing. With hard off, the two king variants hold the same numbers. A
// board points at one of these tables and keeps it, so the king table does not change as moves are
// made.
constexpr Contribution kContribution[2][2] = {
    {BuildContribution(false, false), BuildContribution(false, true)},
    {BuildContribution(true, false), BuildContribution(true, true)},
};

// A pawn arriving on row 0 or 7 becomes a queen of its team.
inline std::uint8_t Placed(std::uint8_t moved, int to) {
    const int row = to >> 3;
    if (TypeOf(moved) == kPawn && (row == 0 || row == 7)) {
        return Code(TeamOf(moved), kQueen);
    }
    return moved;
}

}  // namespace

SearchBoard::SearchBoard(const GameState& state, bool hard, bool lateKingTable)
    : contribution_(&kContribution[hard ? 1 : 0][lateKingTable ? 1 : 0]) {
    for (int square = 0; square < 64; ++square) {
        const Piece& piece = state.Pieces[square / 8][square % 8];
        const int team = static_cast<int>(piece.team);
        const int type = static_cast<int>(piece.ptype);
        // Values outside the enumerations cannot come from play; read them as an empty square.
        const std::uint8_t code =
            (team >= 0 && team <= kMid && type >= 0 && type <= kEmpty) ? Code(team, type) : kEmptyCode;
        squares_[square] = code;
        // Each square belongs to exactly one team mask, with empty squares in that of MID. Make
        // preserves this.
        occupied_[TeamOf(code)] |= Bit(square);
        score_ += (*contribution_)[code][square];
        if (TypeOf(code) == kKing) {
            ++kings_;
        }
    }
}

// Calls visit for each square the piece on from can move to, in path order, and stops with true as
// soon as visit returns true. False means that every target was offered. Moves that leave the
// mover's own king attacked are included; castling and en passant are not produced.
template <class Visit>
bool SearchBoard::VisitTargets(int from, Visit&& visit) const {
    const std::uint8_t code = squares_[from];
    const int team = TeamOf(code);
    const std::uint8_t* kind = kKinds.kind[team];
    const int row = from >> 3;
    const int column = from & 7;

    auto walkRays = [&](int first, int last) {
        for (int d = first; d < last; ++d) {
            const std::uint8_t* ray = kGeometry.ray[from][d];
            const int length = kGeometry.rayLength[from][d];
            for (int i = 0; i < length; ++i) {
                const int to = ray[i];
                const std::uint8_t k = kind[squares_[to]];
                // A blocked square is rejected before the visit and an enemy ends the ray after
                // it. For a rook on square 0 with a piece on 24, the upward ray offers 8 and 16,
                // and also 24 if that piece is an enemy.
                if (k == kBlocked) {
                    break;
                }
                if (visit(to)) {
                    return true;
                }
                if (k == kEnemy) {
                    break;
                }
            }
        }
        return false;
    };
    auto steps = [&](const std::uint8_t* targets, int count) {
        for (int i = 0; i < count; ++i) {
            const int to = targets[i];
            if (kind[squares_[to]] != kBlocked && visit(to)) {
                return true;
            }
        }
        return false;
    };

    switch (TypeOf(code)) {
        case kPawn: {
            // White walks up, Black down; a pawn of no team does not move.
            int forward;
            int enemy;
            int startRow;
            if (team == kWhite) {
                // A white pawn on the last row would look at squares past 63. Placed prevents this
                // during play, but a snapshot may still contain one.
                if (row > 6) {
                    return false;
                }
                forward = 8;
                enemy = kBlack;
                startRow = 1;
            } else if (team == kBlack) {
                if (row < 1) {
                    return false;
                }
                forward = -8;
                enemy = kWhite;
                startRow = 6;
            } else {
                return false;
            }
            const int ahead = from + forward;
            const bool aheadEmpty = TypeOf(squares_[ahead]) == kEmpty;
            if (aheadEmpty && visit(ahead)) {
                return true;
            }
            // Both squares must be empty, and the start row guarantees that the second one is on
            // the board. A white pawn on 12 can reach 20 and then 28.
            if (row == startRow && aheadEmpty && TypeOf(squares_[ahead + forward]) == kEmpty &&
                visit(ahead + forward)) {
                return true;
            }
            // The column test stops a capture from wrapping round the edge. From square 16, ahead
            // - 1 would be 23, at the far end of the row the pawn stands on.
            if (column > 0 && TeamOf(squares_[ahead - 1]) == enemy && visit(ahead - 1)) {
                return true;
            }
            if (column < 7 && TeamOf(squares_[ahead + 1]) == enemy && visit(ahead + 1)) {
                return true;
            }
            return false;
        }
        case kKnight:
            return steps(kGeometry.knight[from], kGeometry.knightCount[from]);
        case kBishop:
            return walkRays(4, 8);
        case kRook:
            return walkRays(0, 4);
        case kQueen:
            return walkRays(0, 8);
        case kKing:
            return steps(kGeometry.king[from], kGeometry.kingCount[from]);
        default:
            return false;
    }
}

// Writes the moves to out and returns their number. The caller must supply enough room, as
// IsCheckMated does with kMaxMoves, since no bound is checked here. King safety is not tested.
int SearchBoard::GenerateMoves(eTeam team, Move* out) const {
    int count = 0;
    int pieces = 0;
    const std::uint64_t mask = occupied_[static_cast<int>(team)];
    auto handle = [&](int from) {
        VisitTargets(from, [&](int to) {
            out[count++] = Move{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
            // Returning false keeps VisitTargets going through all targets.
            return false;
        });
        // Stops after sixteen pieces, counting those that have no move; the sixteenth piece's
        // moves are still included.
        return ++pieces == 16;
    };
    if (team == eTeam::BLACK) {
        // Rows 0 to 7, columns 0 to 7: plain square order.
        for (std::uint64_t rest = mask; rest != 0; rest &= rest - 1) {
            // countr_zero gives the lowest occupied square and rest &= rest - 1 removes it. A mask
            // of 20 yields square 2, becomes 16, then yields square 4.
            if (handle(std::countr_zero(rest))) {
                return count;
            }
        }
    } else {
        // Rows 7 down to 0, columns 0 to 7 within a row.
        for (int row = 7; row >= 0; --row) {
            // Shifting by row * 8 and masking with 0xFF isolates the eight squares of one row.
            for (std::uint64_t rest = (mask >> (row * 8)) & 0xFF; rest != 0; rest &= rest - 1) {
                if (handle(row * 8 + std::countr_zero(rest))) {
                    return count;
                }
            }
        }
    }
    return count;
}

// Gives the score Make would store, without touching the board. With a score of 0, a share of 500
// for the moved piece on both squares and -100 for a captured white piece, it is 0 - 500 + 100 +
// 500 = 100.
int SearchBoard::ScoreAfter(Move move) const {
    const std::uint8_t moved = squares_[move.from];
    const std::uint8_t captured = squares_[move.to];
    const Contribution& c = *contribution_;
    return score_ - c[moved][move.from] - c[captured][move.to] + c[Placed(moved, move.to)][move.to];
}

SearchBoard::Undo SearchBoard::Make(Move move) {
    const std::uint8_t moved = squares_[move.from];
    const std::uint8_t captured = squares_[move.to];
    const std::uint8_t placed = Placed(moved, move.to);
    // Saved before anything changes, so that Unmake can restore by assignment instead of reversing
    // the arithmetic.
    Undo undo{moved, captured, score_, kings_, occupied_};
    const Contribution& c = *contribution_;
    // The emptied origin needs no term of its own, since codes of team MID contribute 0.
    score_ += c[placed][move.to] - c[moved][move.from] - c[captured][move.to];
    // A capture is the only way the count changes, because promotion makes only queens.
    if (TypeOf(captured) == kKing) {
        --kings_;
    }
    occupied_[TeamOf(moved)] &= ~Bit(move.from);
    occupied_[kMid] |= Bit(move.from);
    // For a quiet move the captured code is the empty one, so the target leaves the mask of MID;
    // otherwise it leaves the enemy's. It then joins the mover's mask.
    occupied_[TeamOf(captured)] &= ~Bit(move.to);
    occupied_[TeamOf(placed)] |= Bit(move.to);
    squares_[move.to] = placed;
    squares_[move.from] = kEmptyCode;
    return undo;
}

// Needs the same move and the Undo its Make returned, with later moves already taken back.
// Restoring undo.moved also turns a promoted queen back into a pawn.
void SearchBoard::Unmake(Move move, const Undo& undo) {
    squares_[move.from] = undo.moved;
    squares_[move.to] = undo.captured;
    score_ = undo.score;
    kings_ = undo.kings;
    occupied_ = undo.occupied;
}

bool SearchBoard::IsChecked(eTeam team) const {
    const int attacker = team == eTeam::WHITE ? kBlack : kWhite;
    for (std::uint64_t rest = occupied_[attacker]; rest != 0; rest &= rest - 1) {
        // VisitTargets does not offer squares held by the attacker's own side or by non-empty
        // pieces of team MID, so any king found here is an enemy one. A pawn's forward squares
        // must be empty and so never count as an attack.
        if (VisitTargets(std::countr_zero(rest), [&](int to) { return TypeOf(squares_[to]) == kKing; })) {
            return true;
        }
    }
    return false;
}

// Tries each move on this board and looks for one after which the king is not attacked. With no
// moves at all the result is true.
bool SearchBoard::IsCheckMated(eTeam team) {
    Move moves[kMaxMoves];
    const int count = GenerateMoves(team, moves);
    for (int i = 0; i < count; ++i) {
        const Undo undo = Make(moves[i]);
        const bool attacked = IsChecked(team);
        // Taken back before the result is examined, so the early return also leaves the board as
        // it was.
        Unmake(moves[i], undo);
        if (!attacked) {
            return false;
        }
    }
    return true;
}

}  // namespace Chess
