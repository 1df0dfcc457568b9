/*
 * Picks Black's move by a minimax search, and offers the same rules and scores as plain operations
 * on whole snapshots. A search copies the snapshot into one SearchBoard, which FastSearch changes
 * and restores with paired Make and Unmake calls, so the caller's GameState is not touched.
 * White's nodes pull beta down and Black's push alpha up, because scores are from Black's side.
 * The snapshot half goes from NextStates through Path to ChangeState, building a fresh GameState
 * for each move. Calls that take no SearchSettings read the level from statics of the game
 * managers, so those must be set first.
 */
#include "chess/AI_Script.h"

#include <numeric>
#include <stdexcept>

#include "chess/GameManager.h"
#include "chess/GamePlayManager.h"
#include "chess/SearchBoard.h"

namespace Chess {

namespace {

// Minimax over a SearchBoard. The tree, the window handling and the node count are those of the plain
// snapshot search; only the representation differs. Nodes one ply above the leaves score their children
// with ScoreAfter instead of making the moves.
class FastSearch {
public:
    explicit FastSearch(SearchBoard& board) : board_(board) {}

    // Returns the value for Black with `team` to move. The window doubles as the running best:
    // White keeps its best reply in beta and Black in alpha, so no separate variable is needed.
    // The board must be back in its entry position on return, since the caller unmakes its own
    // move next.
    int Minimax(int d, int alpha, int beta, eTeam team) {
        ++nodes_;
        // A missing king ends the line early at whatever depth is left; otherwise the search would
        // go on playing moves after a king capture.
        if (d <= 0 || board_.IsEndState()) {
            return board_.Score();
        }
        // Reached only above the leaves: a team that is neither side has no moves to search and
        // counts as level.
        if (team != eTeam::WHITE && team != eTeam::BLACK) {
            return 0;
        }
        SearchBoard::Move moves[SearchBoard::kMaxMoves];
        const int count = board_.GenerateMoves(team, moves);
        const eTeam next = team == eTeam::WHITE ? eTeam::BLACK : eTeam::WHITE;
        for (int i = 0; i < count; ++i) {
            int v;
            // At depth 0 the recursive call would return the plain score whatever the position, so
            // the child is scored without being made. The node is counted by hand to keep the
            // total equal to that of a real call.
            if (d == 1) {
                ++nodes_;
                v = board_.ScoreAfter(moves[i]);
            } else {
                const SearchBoard::Undo undo = board_.Make(moves[i]);
                v = Minimax(d - 1, alpha, beta, next);
                // The move is taken back before the cutoff tests below, so a break cannot leave it
                // on the shared board.
                board_.Unmake(moves[i], undo);
            }
            // With alpha 30 and beta 100, a White reply worth 20 sets beta to 20 and stops the
            // loop: Black already has 30 elsewhere, so White's remaining replies cannot matter.
            if (team == eTeam::WHITE) {
                if (v < beta) {
                    beta = v;
                }
                if (beta <= alpha) {
                    break;
                }
            } else {
                if (v > alpha) {
                    alpha = v;
                }
                if (alpha >= beta) {
                    break;
                }
            }
        }
        // With no moves generated the bound comes back as it was passed in: under the full window
        // that is 999999999 for White and -999999999 for Black.
        return team == eTeam::WHITE ? beta : alpha;
    }

    std::int64_t nodes() const { return nodes_; }

private:
    SearchBoard& board_;
    std::int64_t nodes_ = 0;
};

// Undoes the row * 8 + column numbering of SearchBoard squares: 52 becomes row 6, column 4.
Square ToSquare(int index) {
    return Square{index / 8, index % 8};
}

bool OnBoard(int row, int column) {
    return row >= 0 && row < 8 && column >= 0 && column < 8;
}

// Does no range check, so callers test the square with OnBoard or guarantee it by their own row
// and column limits.
const Piece& At(const GameState& state, int row, int column) {
    return state.Pieces[row][column];
}

int MaterialOf(eType type) {
    switch (type) {
        case eType::PAWN:
            return AI_Script::pawnMaterial;
        case eType::KNIGHT:
            return AI_Script::knightMaterial;
        case eType::BISHOP:
            return AI_Script::bishopMaterial;
        case eType::ROOK:
            return AI_Script::rookMaterial;
        case eType::QUEEN:
            return AI_Script::queenMaterial;
        case eType::KING:
            return AI_Script::kingMaterial;
        default:
            return 0;
    }
}

// Walks rays from (row, column) by the given (row step, column step) pairs, in order.
std::vector<Square> Rays(const Piece& piece, const GameState& gameState, int row, int column,
                         std::initializer_list<std::pair<int, int>> steps) {
    std::vector<Square> path;
    for (const auto& [dr, dc] : steps) {
        for (int r = row + dr, c = column + dc; OnBoard(r, c); r += dr, c += dc) {
            const Piece& target = At(gameState, r, c);
            // An enemy piece is a target but also ends the ray, as nothing can slide through it.
            if (AI_Script::CellEnemy(piece, target)) {
                path.push_back({r, c});
                break;
            }
            // The enemy case is already handled, so a piece found here blocks the ray without
            // being a target.
            if (target.ptype != eType::EMPTY) {
                break;
            }
            path.push_back({r, c});
        }
    }
    return path;
}

std::vector<Square> Steps(const Piece& piece, const GameState& gameState, int row, int column,
                          std::initializer_list<std::pair<int, int>> offsets) {
    std::vector<Square> path;
    for (const auto& [dr, dc] : offsets) {
        const int r = row + dr;
        const int c = column + dc;
        if (!OnBoard(r, c)) {
            continue;
        }
        const Piece& target = At(gameState, r, c);
        // Offsets are independent of each other, so a blocked square drops only itself, unlike in
        // Rays.
        if (AI_Script::CellEnemy(piece, target) || target.ptype == eType::EMPTY) {
            path.push_back({r, c});
        }
    }
    return path;
}

}  // namespace

SearchSettings SearchSettings::Current() {
    SearchSettings settings;
    settings.depth = AI_Script::Depth;
    settings.hard = GameManager::isHard;
    // A sum of 17 still gives the early table and 16 the late one. The sum comes from the game's
    // counters and not from the snapshot being searched, so captures inside the search do not
    // change this choice.
    settings.lateKingTable = !(AI_Script::SumArr(GamePlayManager::PieceCounts) > 16);
    return settings;
}

// --- The search ---------------------------------------------------------------------------------------

BoardMove AI_Script::FindMove(const GameState& Sta) const {
    return Search(Sta, SearchSettings::Current()).move;
}

int AI_Script::Minimax(const GameState& gameState, int d, int alpha, int beta, eTeam team) const {
    return MinimaxWith(SearchSettings::Current(), gameState, d, alpha, beta, team);
}

SearchResult AI_Script::Search(const GameState& Sta, const SearchSettings& settings) {
    SearchBoard board(Sta, settings.hard, settings.lateKingTable);
    FastSearch search(board);
    SearchBoard::Move moves[SearchBoard::kMaxMoves];
    // The root is expanded here rather than in Minimax, because the move itself is needed and not
    // only its value. Black is fixed as the side to move.
    const int count = board.GenerateMoves(eTeam::BLACK, moves);

    SearchResult result;
    // This value also stays in the result when Black has no move, so callers must look at hasMove
    // before using it.
    result.value = -kInfinity;
    for (int i = 0; i < count; ++i) {
        const SearchBoard::Undo undo = board.Make(moves[i]);
        // Every root move gets the full window.
        const int v = search.Minimax(settings.depth - 1, -kInfinity, kInfinity, eTeam::WHITE);
        board.Unmake(moves[i], undo);
        // Strictly better only, so ties keep the move generated first. The first move is always taken, so
        // that a position where every move scores the window's lower bound still answers a real move.
        if (v > result.value || !result.hasMove) {
            result.value = v;
            result.move = BoardMove{ToSquare(moves[i].from), ToSquare(moves[i].to)};
            result.hasMove = true;
        }
    }
    // Root moves are counted by the Minimax call each one gets. From the starting position at
    // depth 2, 20 moves with 20 replies each give 20 * (1 + 20) = 420 nodes, as the full window
    // allows no cutoff there.
    result.nodes = search.nodes();
    return result;
}

// The depth searched is `d`; settings.depth is ignored here, and only the two evaluation flags are
// taken from `settings`.
int AI_Script::MinimaxWith(const SearchSettings& settings, const GameState& gameState, int d, int alpha,
                           int beta, eTeam team) {
    SearchBoard board(gameState, settings.hard, settings.lateKingTable);
    FastSearch search(board);
    return search.Minimax(d, alpha, beta, team);
}

// --- Rules tests --------------------------------------------------------------------------------------

bool AI_Script::IsChecked(const GameState& game, eTeam team) {
    // The evaluation flags are both false because only attacks matter here, not scores.
    const SearchBoard board(game, false, false);
    return board.IsChecked(team);
}

bool AI_Script::IsCheckMated(const GameState& game, eTeam team) {
    SearchBoard board(game, false, false);
    return board.IsCheckMated(team);
}

// --- Plain snapshot operations ------------------------------------------------------------------------

std::vector<Square> AI_Script::Path(const Piece& piece, const GameState& gameState, int row, int column) {
    switch (piece.ptype) {
        case eType::PAWN:
            return PawnPath(piece, gameState, row, column);
        case eType::KNIGHT:
            return KnightPath(piece, gameState, row, column);
        case eType::BISHOP:
            return BishopPath(piece, gameState, row, column);
        case eType::ROOK:
            return RookPath(piece, gameState, row, column);
        case eType::KING:
            return KingPath(piece, gameState, row, column);
        case eType::QUEEN:
            return QueenPath(piece, gameState, row, column);
        default:
            return {};
    }
}

std::vector<Square> AI_Script::PawnPath(const Piece& piece, const GameState& gameState, int row, int column) {
    std::vector<Square> path;
    int forward;
    int startRow;
    if (piece.team == eTeam::WHITE) {
        // A White pawn on row 7 has no row ahead. Leaving here keeps the unchecked At calls below
        // on the board; Black's test on row 0 does the same.
        if (row > 6) {
            return path;
        }
        forward = 1;
        startRow = 1;
    } else if (piece.team == eTeam::BLACK) {
        if (row < 1) {
            return path;
        }
        forward = -1;
        startRow = 6;
    } else {
        return path;  // a pawn of no team does not move
    }
    const int ahead = row + forward;
    // A pawn cannot capture straight ahead, so a piece of either team on this square blocks both
    // the single and the double step.
    const bool aheadEmpty = At(gameState, ahead, column).ptype == eType::EMPTY;
    if (aheadEmpty) {
        path.push_back({ahead, column});
    }
    // From the start rows, 1 and 6, two steps end on row 3 or 4, so the second lookup needs no
    // range check.
    if (row == startRow && aheadEmpty && At(gameState, ahead + forward, column).ptype == eType::EMPTY) {
        path.push_back({ahead + forward, column});
    }
    for (const int c : {column - 1, column + 1}) {
        // The diagonals count only when an enemy stands there; an empty diagonal square is not a
        // target.
        if (c >= 0 && c < 8 && CellEnemy(piece, At(gameState, ahead, c))) {
            path.push_back({ahead, c});
        }
    }
    return path;
}

std::vector<Square> AI_Script::KnightPath(const Piece& piece, const GameState& gameState, int row,
                                          int column) {
    return Steps(piece, gameState, row, column,
                 {{2, -1}, {2, 1}, {-2, -1}, {-2, 1}, {1, -2}, {-1, -2}, {1, 2}, {-1, 2}});
}

std::vector<Square> AI_Script::BishopPath(const Piece& piece, const GameState& gameState, int row,
                                          int column) {
    return Rays(piece, gameState, row, column, {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}});
}

std::vector<Square> AI_Script::RookPath(const Piece& piece, const GameState& gameState, int row, int column) {
    return Rays(piece, gameState, row, column, {{-1, 0}, {1, 0}, {0, -1}, {0, 1}});
}

std::vector<Square> AI_Script::KingPath(const Piece& piece, const GameState& gameState, int row, int column) {
    return Steps(piece, gameState, row, column,
                 {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}});
}

std::vector<Square> AI_Script::QueenPath(const Piece& piece, const GameState& gameState, int row,
                                         int column) {
    // Straight lines come before diagonals. The order of targets decides the order of the
    // snapshots in NextStates, so swapping the two changes that sequence.
    std::vector<Square> path = RookPath(piece, gameState, row, column);
    const std::vector<Square> diagonals = BishopPath(piece, gameState, row, column);
    path.insert(path.end(), diagonals.begin(), diagonals.end());
    return path;
}

bool AI_Script::CellEnemy(const Piece& a, const Piece& b) {
    return (a.team == eTeam::BLACK && b.team == eTeam::WHITE) ||
           (a.team == eTeam::WHITE && b.team == eTeam::BLACK);
}

// Each snapshot is a full copy of the board with one move applied. Moves that leave the mover's
// own king attacked are included.
std::vector<GameState> AI_Script::NextStates(const GameState& gameState, eTeam team) {
    std::vector<GameState> states;
    int pieces = 0;
    for (int i = 0; i < 8; ++i) {
        // Each side is scanned from its own back rank forward: Black's loop runs rows 0 to 7, and
        // the others' 7 to 0.
        const int row = team == eTeam::BLACK ? i : 7 - i;
        for (int column = 0; column < 8; ++column) {
            const Piece& piece = At(gameState, row, column);
            if (piece.team != team) {
                continue;
            }
            ++pieces;
            for (const Square& target : Path(piece, gameState, row, column)) {
                states.push_back(ChangeState(gameState, row, column, target.row, target.column));
            }
            // Tested after the piece's moves are added, so the sixteenth piece still contributes.
            // It also saves scanning the rest of the board once a full set has been found.
            if (pieces == 16) {
                return states;
            }
        }
    }
    return states;
}

bool AI_Script::IsEndState(const GameState& game) {
    int kings = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Kings are counted without regard to team, and the scan stops at the second one.
            if (At(game, row, column).ptype == eType::KING && ++kings == 2) {
                return false;
            }
        }
    }
    return true;
}

// Higher is better for Black. If White is one pawn up, MaterialEval gives 5 * 100 = 500 and the
// easy evaluation is -500.
int AI_Script::Evaluation(const GameState& gameState) {
    return Evaluation(gameState, SearchSettings::Current());
}

int AI_Script::Evaluation(const GameState& gameState, const SearchSettings& settings) {
    if (settings.hard) {
        return PositionEval(gameState, settings.lateKingTable) - MaterialEval(gameState);
    }
    return -MaterialEval(gameState);
}

int AI_Script::MaterialEval(const GameState& gameState) {
    int white = 0;
    int black = 0;
    for (const auto& row : gameState.Pieces) {
        for (const Piece& piece : row) {
            if (piece.team == eTeam::WHITE) {
                white += MaterialOf(piece.ptype);
            } else if (piece.team == eTeam::BLACK) {
                black += MaterialOf(piece.ptype);
            }
        }
    }
    // A full starting side is worth 24000, king included, so even a whole side's difference gives
    // 120000, far inside the search window of 999999999.
    return 5 * (white - black);
}

int AI_Script::PositionEval(const GameState& gameState) {
    return PositionEval(gameState, SearchSettings::Current().lateKingTable);
}

int AI_Script::PositionEval(const GameState& gameState, bool lateKingTable) {
    auto table = [&](eType type, int row, int column) {
        switch (type) {
            case eType::PAWN:
                return PawnPosEval[row][column];
            case eType::KNIGHT:
                return KnightPosEval[row][column];
            case eType::BISHOP:
                return BishopPosEval[row][column];
            case eType::ROOK:
                return RookPosEval[row][column];
            case eType::QUEEN:
                return QueenPosEval[row][column];
            case eType::KING:
                return lateKingTable ? KingPosEval_Lately[row][column] : KingPosEval_Early[row][column];
            default:
                return 0;
        }
    };
    int black = 0;
    int white = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const Piece& piece = At(gameState, row, column);
            if (piece.team == eTeam::BLACK) {
                black += table(piece.ptype, row, column);
            } else if (piece.team == eTeam::WHITE) {
                // The tables are written from Black's side, so White's row is flipped. A White
                // pawn going from row 1 to row 3 in column 3 reads table rows 6 and 4, rising from
                // -20 to 20, which lowers the result by 2 * 40 = 80.
                white += table(piece.ptype, 7 - row, column);
            }
        }
    }
    return 2 * (black - white);
}

int AI_Script::SumArr(std::span<const int> a) {
    // Starts from 0, so an empty span sums to 0.
    return std::accumulate(a.begin(), a.end(), 0);
}

GameState AI_Script::ChangeState(const GameState& game, int y, int x, int m, int n) {
    if (!OnBoard(y, x) || !OnBoard(m, n)) {
        throw std::out_of_range("ChangeState: square outside the board");
    }
    GameState next = Chuyen(game);
    Piece moved = ChuyenCell(game.Pieces[y][x]);
    // The test covers both end rows without looking at the team, which is enough because pawns
    // only move forward. Promotion always gives a queen.
    if ((m == 0 || m == 7) && moved.ptype == eType::PAWN) {
        moved.ptype = eType::QUEEN;
    }
    // Whatever stood on the target is overwritten, which is how a capture happens. The source is
    // cleared last, so the two squares must differ: with equal squares the piece would vanish.
    next.Pieces[m][n] = moved;
    next.Pieces[y][x] = Piece(eTeam::MID, eState::FREE, eType::EMPTY);
    return next;
}

GameState AI_Script::Chuyen(const GameState& state) {
    GameState copy;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            copy.Pieces[row][column] = ChuyenCell(state.Pieces[row][column]);
        }
    }
    return copy;
}

Piece AI_Script::ChuyenCell(const Piece& piece) {
    return Piece(piece.team, piece.state, piece.ptype);
}

bool AI_Script::CellEqual(const Piece& a, const Piece& b) {
    return a.ptype == b.ptype && a.team == b.team && a.state == b.state;
}

}  // namespace Chess
