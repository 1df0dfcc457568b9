// The operator's reading requests on both stores: game reports, a player's reported games, the boards and
// the status counters.
#include "tests/backend/BackendFixture.h"

namespace backendtest {
namespace {

// Writes a small set of game reports and wins through the players' own requests and reads them
// back with the operator key. The body runs once per store, so both stores have to agree on order,
// number types and text. The order of calls matters: Ann reports before Bo, which puts Bo's game
// at index 0, and the rooms part is checked for null before a status source is set on the
// fixture's service.
class OperatorRequestsTest : public BackendTest {};

TEST_P(OperatorRequestsTest, HistoryBoardsAndStatusAsTheOperatorSeesThem) {
    const Player ann = api().Login("Ann");
    const Player bo = api().Login("Bo");
    // The encoded comma (%2C) belongs to the name and the bare one separates players, so this is
    // two names: the list must be split before it is decoded.
    ASSERT_EQ(api().Get("/history?players=Ann%2C%20%22A%22,Bo&prizes=500,0", ann.token).status, 200);
    ASSERT_EQ(api().Get("/history?players=Bo&prizes=10,5", bo.token).status, 200);
    ASSERT_EQ(api().Post("/statistics", json{{"Weekly Wins", 3}}, bo.token).status, 200);
    ASSERT_EQ(api().Post("/statistics", json{{"Weekly Wins", 1}}, ann.token).status, 200);

    const json games = api().Send("GET", "/operator/history", "", kOperatorKey).body["games"];
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0]["reporter"], "Bo") << "newest first";
    EXPECT_EQ(games[1]["players"], json({"Ann, \"A\"", "Bo"}));
    EXPECT_EQ(games[1]["prizes"], json({500, 0}));
    EXPECT_EQ(api().Send("GET", "/operator/history?max=1", "", kOperatorKey).body["games"].size(), 1u);

    const json review = api().Review(ann.id);
    ASSERT_EQ(review["games"].size(), 1u) << "only the games this player reported";
    EXPECT_EQ(review["games"][0]["players"][0], "Ann, \"A\"");

    const json board =
        api().Send("GET", "/operator/leaderboard?statistic=Weekly%20Wins", "", kOperatorKey).body["entries"];
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0]["DisplayName"], "Bo");

    const json status = api().Send("GET", "/operator/status", "", kOperatorKey).body;
    EXPECT_EQ(status["backend"]["players"], 2);
    EXPECT_EQ(status["backend"]["games"], 2);
    EXPECT_EQ(status["backend"]["pendingCashOuts"], 0);
    EXPECT_TRUE(status["rooms"].is_null()) << "no room service beside this one";
    // The source is installed while the service is running, and the next status request already
    // shows its result. The inner braces make an array holding one object.
    service_->SetStatusSource([] { return json{{"rooms", json::array({{{"name", "x_snl"}}})}}; });
    EXPECT_EQ(api().Send("GET", "/operator/status", "", kOperatorKey).body["rooms"]["rooms"][0]["name"],
              "x_snl");
}

BACKEND_STORES(OperatorRequestsTest);

}  // namespace
}  // namespace backendtest
