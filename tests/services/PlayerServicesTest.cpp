// The player services' components on an engine, with the backend answered by a stand-in transport that
// records what was sent (the real server is exercised by tests/backend/PlayerServicesScriptTest.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/backend/Services.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Text.h"
#include "platform/shell/ShellState.h"
#include "services/AppInfo.h"
#include "services/CashOut.h"
#include "services/CashOutBody.h"
#include "services/GameFinishWindowController.h"
#include "services/LeaderBoards.h"
#include "services/PrizeTable.h"
#include "services/PushConfig.h"
#include "services/RemoteVersion.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

// Answers each request with the handler of its path (the target up to '?'); a request without one gets
// no answer at all (status 0). Held answers go out on Release().
class StandInTransport : public http::Transport {
public:
    using Handler = std::function<http::Response(const http::Request&)>;
    // Keyed by the path alone, such as "/leaderboard". A test may replace or erase a handler at
    // any time, as the map is searched anew for each request.
    std::map<std::string, Handler> handlers;
    std::vector<http::Request> sent;
    // While this is set, the answer is still worked out at the moment of sending; only the
    // callback waits for Release().
    bool hold = false;

    void Send(http::Request request, http::Callback done) override {
        sent.push_back(request);
        std::string path = request.url.substr(std::string("stand-in:").size());
        // Without a '?' find() gives npos, and substr then keeps the whole path.
        path = path.substr(0, path.find('?'));
        auto it = handlers.find(path);
        http::Response r;
        if (it != handlers.end()) {
            r = it->second(request);
        } else {
            r.error = "no answer";
        }
        if (hold) {
            // The response and the callback are captured by value, since both locals are gone by
            // the time Release() runs.
            held_.push_back([done, r] { done(r); });
        } else {
            done(r);
        }
    }
    int pending() const override { return int(held_.size()); }
    void Release() {
        // The list is moved out before any callback runs. A callback that sends another request
        // while hold is set then adds to the empty held_ and not to the vector being walked; that
        // answer waits for the next Release().
        auto held = std::move(held_);
        for (auto& f : held) {
            f();
        }
    }
    // Matches by prefix and ignores the query, so "/userdata/" collects the requests for every
    // player id. The result is a copy in sending order; requests sent later do not appear in it.
    std::vector<http::Request> SentTo(const std::string& path) const {
        std::vector<http::Request> out;
        for (const auto& r : sent) {
            if (r.url.rfind("stand-in:" + path, 0) == 0) {
                out.push_back(r);
            }
        }
        return out;
    }

private:
    std::vector<std::function<void()>> held_;
};

// The leading true says that an answer arrived, whatever its status: the 404 and 400 answers below
// carry it too, while a failed connection is written as false with status 0.
http::Response Ok(const json& body, long status = 200) {
    return {true, status, body.dump(), ""};
}

class PlayerServicesTest : public testing::Test {
protected:
    void SetUp() override {
        auto dir = testsupport::ProcessTempDir() / ("bg-services-ps");
        std::filesystem::create_directories(dir);
        engine::Preferences::Open((dir / "prefs.json").string());
        engine::Preferences::DeleteAll();
        ShellState::Instance().Reset();
        ShellState::Instance().backendId = "me";
        engine = std::make_unique<engine::Engine>();
        backendclient::CurrentSession() =
            std::make_shared<backendclient::BackendSession>(transport, "stand-in:", dir.string());
    }
    void TearDown() override {
        engine.reset();
        backendclient::CurrentSession().reset();
        ShellState::Instance().Reset();
    }
    template <typename T>
    T* Make(const std::string& name, engine::Object* parent = nullptr) {
        return engine->CreateObject(name, parent)->Add<T>();
    }
    engine::Text* MakeText(const std::string& name, const std::string& text = "") {
        auto* t = Make<engine::Text>(name);
        t->text = text;
        return t;
    }

    StandInTransport transport;
    std::unique_ptr<engine::Engine> engine;
};

TEST(PrizeTableTest, StandardTiersAtEveryEdge) {
    const PrizeTable t = PrizeTable::Standard();
    struct Case {
        int rank;
        int64_t monthly, weekly, daily;
    };
    // The ranks are the first and last of each tier, so a limit that is off by one fails on one
    // side. Between ranks 64 and 65 only the monthly prize changes, from 200 to 100; the weekly 20
    // and the daily 5 go on.
    const Case cases[] = {{1, 100000, 10000, 1000}, {2, 50000, 5000, 500}, {3, 50000, 5000, 500},
                          {4, 25000, 2500, 250},    {7, 25000, 2500, 250}, {8, 10000, 1000, 100},
                          {17, 10000, 1000, 100},   {18, 5000, 500, 50},   {27, 5000, 500, 50},
                          {28, 2500, 250, 25},      {37, 2500, 250, 25},   {38, 1000, 100, 10},
                          {57, 1000, 100, 10},      {58, 200, 20, 5},      {64, 200, 20, 5},
                          {65, 100, 20, 5},         {100, 100, 20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        // PrizeFor counts positions from zero while the table above counts ranks from one: rank 4
        // is asked for as 3 and gives 25000 for the month.
        EXPECT_EQ(t.PrizeFor(c.rank - 1, "Monthly Wins"), c.monthly);
        EXPECT_EQ(t.PrizeFor(c.rank - 1, "Weekly Wins"), c.weekly);
        EXPECT_EQ(t.PrizeFor(c.rank - 1, "Daily Wins"), c.daily);
    }
    // Position 57 is rank 58, where the three known statistics give 200, 20 and 5; a name that is
    // none of them gives 500.
    EXPECT_EQ(t.PrizeFor(57, "Other"), 500) << "another statistic keeps the base prize";
    // Position 100 is rank 101, one beyond the last rank in the table above.
    EXPECT_EQ(t.PrizeFor(100, "Daily Wins"), 0) << "past the last tier";
}

TEST(CashOutBodyTest, LayoutAndEscapingKeepTypedTextInsideItsMember) {
    // A line break follows each member, and the comma comes at the start of the next one. The text
    // is compared exactly, so a change of layout fails here even if the JSON still means the same.
    EXPECT_EQ(CashOutBody({{"A", "1"}, {"B", "x"}}), "{\"A\":\"1\"\n,\"B\":\"x\"\n}");
    const std::string body = CashOutBody({{"Name", "Ann \"N\" \\ \n\x01"}, {"EmailID", "\",\"UserID\":\"x"}});
    EXPECT_EQ(body,
              "{\"Name\":\"Ann \\\"N\\\" \\\\ \\n\\u0001\"\n,\"EmailID\":\"\\\",\\\"UserID\\\":\\\"x\"\n}");
    const json parsed = json::parse(body);
    // With unescaped quotes the second value would close early and the parser would find a third
    // member, UserID. Two members and the unchanged EmailID show that it stayed one string.
    EXPECT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed["EmailID"], "\",\"UserID\":\"x");
}

// A screen with three entries whose names arrive as the stand-in decides.
class LeaderBoardTest : public PlayerServicesTest {
protected:
    void SetUp() override {
        PlayerServicesTest::SetUp();
        GetLeaderBoard::Pos = "Rank";
        GetLeaderBoard::Name = "Name";
        GetLeaderBoard::Prize = "Prize";
        transport.handlers["/leaderboard"] = [this](const http::Request&) {
            return Ok({{"entries", entries}});
        };
        for (const char* id : {"a", "b", "c"}) {
            transport.handlers[std::string("/userdata/") + id] = [this, id](const http::Request&) {
                return failing.count(id) ? http::Response{true, 404, R"({"error":"no-such-player"})", ""}
                                         : Ok({{"data", {{"PlayerName", std::string("Name ") + id}}}});
            };
        }
    }
    GetLeaderBoard* Open() {
        engine->BeginBatch();
        list = engine->CreateObject("List");
        auto* screen = Make<GetLeaderBoard>("Screen");
        screen->StatName = "Daily Wins";
        screen->tospawniniside = list;
        screen->statusText = engine->CreateObject("Status")->Add<engine::Text>();
        screen->emptyText = "No wins yet today";
        screen->tobespawnned = [](engine::Engine& e, engine::Object* parent) {
            engine::Object* row = e.CreateObject("Row", parent);
            auto* fill = row->Add<FillValues>();
            fill->posText = e.CreateObject("Rank", row)->Add<engine::Text>();
            fill->Nametext = e.CreateObject("Name", row)->Add<engine::Text>();
            fill->PrizeText = e.CreateObject("Prize", row)->Add<engine::Text>();
            return row;
        };
        engine->EndBatch();
        return screen;
    }
    std::vector<std::string> Row(size_t i) const {
        engine::Object* row = list->ChildAt(i);
        return {row->Child("Rank")->Get<engine::Text>()->text, row->Child("Name")->Get<engine::Text>()->text,
                row->Child("Prize")->Get<engine::Text>()->text};
    }

    // Positions count from zero. With daily prizes, 0 is rank 1 and pays 1000, 56 is rank 57 and
    // pays 10, and 57 is rank 58 and pays 5, so the last two lie on either side of a tier limit.
    json entries = json::array({{{"PlayerId", "a"}, {"Value", 9}, {"Position", 0}},
                                {{"PlayerId", "b"}, {"Value", 5}, {"Position", 56}},
                                {{"PlayerId", "c"}, {"Value", 4}, {"Position", 57}}});
    // Ids whose name request is answered with 404.
    std::set<std::string> failing;
    engine::Object* list = nullptr;
};

TEST_F(LeaderBoardTest, RowsShowRankNameAndPrizeOfTheirOwnEntryOneEveryTwoSeconds) {
    Open();
    // The space in the statistic's name has to arrive as %20, and the whole query is compared,
    // including the start and the maximum.
    EXPECT_EQ(transport.SentTo("/leaderboard").at(0).url,
              "stand-in:/leaderboard?statistic=Daily%20Wins&start=0&max=100");
    // The counts are taken 1.5, 3.5 and 6.5 seconds after opening, when one, two and three rows
    // are due. They leave room around each addition, so the test does not hang on a single frame.
    engine->RunFor(1.5);
    EXPECT_EQ(list->childCount(), 1u) << "the first row comes after the first wait";
    engine->RunFor(2.0);
    EXPECT_EQ(list->childCount(), 2u);
    engine->RunFor(3.0);
    ASSERT_EQ(list->childCount(), 3u);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "Name a", "1000"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"57", "Name b", "10"}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"58", "Name c", "5"}));
}

TEST_F(LeaderBoardTest, AFailedNameLeavesThePreviousOneAndAnEmptyBoardAddsNoRows) {
    // Only b gets an answer. The name shared by the rows therefore goes from "Name" through "Name
    // b" and is still "Name b" when the third row is filled.
    failing = {"a", "c"};
    Open();
    engine->RunFor(7);
    ASSERT_EQ(list->childCount(), 3u);
    EXPECT_EQ(Row(0)[1], "Name") << "nothing arrived yet: the initial value";
    EXPECT_EQ(Row(1)[1], "Name b");
    EXPECT_EQ(Row(2)[1], "Name b") << "the previous entry's name";
    EXPECT_TRUE(engine::Log::Contains("Leaderboard name:"));

    entries = json::array();
    // Loading a scene that builds nothing clears away the first screen, so the second Open()
    // begins with a list and a walk of its own.
    engine::Engine::RegisterScene("Empty", [](engine::Engine&) {});
    engine->LoadSceneNow("Empty");
    Open();
    engine->RunFor(3);
    EXPECT_EQ(list->childCount(), 0u);
}

TEST_F(LeaderBoardTest, TheStatusLineSaysWhetherTheBoardIsLoadingEmptyOrUnreachable) {
    struct Case {
        const char* name;
        json entries;
        int status;
        const char* shown;  // empty: hidden
    };
    const Case cases[] = {
        {"rows", entries, 200, ""},
        {"no rows", json::array(), 200, "No wins yet today"},
        {"server error", json::array(), 500, "The leaderboard cannot be loaded now. Try again later."},
    };
    engine::Engine::RegisterScene("Empty", [](engine::Engine&) {});
    for (const Case& c : cases) {
        transport.handlers["/leaderboard"] = [&c](const http::Request&) {
            return c.status == 200 ? Ok({{"entries", c.entries}})
                                   : http::Response{true, c.status, R"({"error":"store-failure"})", ""};
        };
        engine->LoadSceneNow("Empty");
        GetLeaderBoard* screen = Open();
        engine->RunFor(0.5);
        EXPECT_EQ(screen->statusText->object().activeSelf(), *c.shown != 0) << c.name;
        if (*c.shown) {
            EXPECT_EQ(screen->statusText->text, c.shown) << c.name;
        }
    }
}

TEST_F(LeaderBoardTest, TheWalkStopsWhenItsScreenGoesAway) {
    GetLeaderBoard* screen = Open();
    engine->RunFor(1.5);
    ASSERT_EQ(list->childCount(), 1u);
    // The list is a separate object and not a child of the screen, so it can still be counted
    // after the screen is destroyed.
    engine->Destroy(&screen->object());
    engine->RunFor(6);
    EXPECT_EQ(list->childCount(), 1u);
    // Names are requested row by row: with one row shown, only one request has gone out, and none
    // follows in the six seconds after the screen is gone.
    EXPECT_EQ(transport.SentTo("/userdata/").size(), 1u);
}

// The offer list and the PayPal and Paytm forms, wired as the cash-out scene wires them.
class CashOutTest : public PlayerServicesTest {
protected:
    void SetUp() override {
        PlayerServicesTest::SetUp();
        engine->BeginBatch();
        offers = engine->CreateObject("Offers");
        choice = engine->CreateObject("Choice");
        less = engine->CreateObject("Less");
        details = engine->CreateObject("Details");
        success = engine->CreateObject("Success");
        refused = engine->CreateObject("Refused");
        // The offer sits under the same object that is set as CoinsSelection, so accepting it
        // hides the offer together with its panel.
        redeem = Make<Redeem>("Offer", offers);
        // The form later sends these two texts as they stand: the price as Redeemed_Points and the
        // payout as Requested_Amount.
        redeem->priceText = MakeText("Price", "1000");
        redeem->Payment = MakeText("Payout", "$1");
        redeem->selectPayout = choice;
        redeem->CoinsSelection = offers;
        redeem->LessCoinsError = less;
        paypal = Make<PaypalRedeem>("PaypalForm");
        paypal->Paypal = Make<engine::InputField>("PaypalId");
        paytm = Make<PaytmRedeem>("PaytmForm");
        paytm->Number = Make<engine::InputField>("Number");
        // The two forms have name and mail fields of their own but share the three message panels.
        // A test that submits both must keep in mind that a panel may still be open from the
        // first.
        for (RedeemForm* f : {static_cast<RedeemForm*>(paypal), static_cast<RedeemForm*>(paytm)}) {
            f->Name = Make<engine::InputField>("Name");
            f->Email = Make<engine::InputField>("Email");
            f->detailserror = details;
            f->sucess = success;
            f->refused = refused;
        }
        engine->EndBatch();
        // Hidden only after the batch has ended, so a panel found active later was opened by the
        // code under test. The offers stay visible, as the starting state.
        for (engine::Object* o : {choice, less, details, success, refused}) {
            o->SetActive(false);
        }
        // The default answer accepts and reports 400 coins. That number is chosen so it cannot
        // come from a local sum: 5000 less the price of 1000 would be 4000.
        transport.handlers["/createredeem"] = [this](const http::Request& r) {
            return answer ? answer(r) : Ok({{"id", 1}, {"status", "pending"}, {"coins", 400}}, 201);
        };
    }
    // Resets the whole profile, not just the coins, with the given number as its starting balance.
    void Balance(int64_t coins) {
        shell::ProfileDefaults d;
        d.startCoins = coins;
        ShellState::Instance().profile.Reset(d);
    }
    // The address field is passed in because the forms keep it in different members, Paypal and
    // Number, while Name and Email come from the common RedeemForm.
    void Fill(RedeemForm* f, engine::InputField* address, const std::string& a, const std::string& name,
              const std::string& mail) {
        address->text = a;
        f->Name->text = name;
        f->Email->text = mail;
    }

    engine::Object *offers, *choice, *less, *details, *success, *refused;
    Redeem* redeem;
    PaypalRedeem* paypal;
    PaytmRedeem* paytm;
    // Left empty, it lets the default acceptance above apply; a test sets it to choose another
    // answer.
    std::function<http::Response(const http::Request&)> answer;
};

TEST_F(CashOutTest, AnOfferNeedsMoreCoinsThanItsPrice) {
    struct Case {
        int64_t balance;
        const char* price;
        bool accepted;
    };
    // A balance equal to the price is refused and one coin more is accepted. The text "12a" is not
    // read as 12: it is refused even with 5000 coins.
    for (const Case c : {Case{1000, "1000", false}, Case{1001, "1000", true}, Case{5000, "12a", false}}) {
        SCOPED_TRACE(std::to_string(c.balance) + " " + c.price);
        Balance(c.balance);
        redeem->priceText->text = c.price;
        // The chosen cost is static and the panels are shared by the cases. Without these resets
        // the third case would find the "1000" and the open choice panel left by the second.
        Redeem::selected_coins_cost.clear();
        less->SetActive(false);
        choice->SetActive(false);
        offers->SetActive(true);
        redeem->redeemItem();
        EXPECT_EQ(choice->activeSelf(), c.accepted);
        EXPECT_EQ(offers->activeSelf(), !c.accepted);
        EXPECT_EQ(Redeem::selected_coins_cost, c.accepted ? c.price : "");
        // Too few coins is reported only for a price that can be read. For "12a" the offers stay
        // open with no message.
        EXPECT_EQ(less->activeSelf(), !c.accepted && std::string(c.price) == "1000");
    }
}

TEST_F(CashOutTest, SubmittingSendsTheBodyAndShowsSuccessOnlyOnceTheServerAccepted) {
    Balance(5000);
    // The offer has to be chosen first, because the forms send its price and payout along with the
    // typed fields.
    redeem->redeemItem();
    // A missing field: the message, nothing sent.
    Fill(paypal, paypal->Paypal, "ann@example.com", "", "ann@example.com");
    paypal->Feedvalues();
    EXPECT_TRUE(details->activeSelf());
    EXPECT_TRUE(transport.SentTo("/createredeem").empty());

    // Holding the answer makes the time between sending and acceptance visible. It stays set for
    // the rest of the test, so the second form needs a Release() of its own.
    transport.hold = true;
    Fill(paypal, paypal->Paypal, "ann@example.com", "Ann \"N\"", "ann@example.com");
    paypal->Feedvalues();
    ASSERT_EQ(transport.SentTo("/createredeem").size(), 1u);
    EXPECT_FALSE(success->activeSelf()) << "not before the answer";
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 5000);
    transport.Release();
    EXPECT_TRUE(success->activeSelf());
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 400) << "the server's balance";
    EXPECT_TRUE(engine::Log::Contains("Status Code: 201"));

    // The same texts as in the first form go in, the mail address even as the number, so that the
    // two bodies can be compared as a whole.
    Fill(paytm, paytm->Number, "ann@example.com", "Ann \"N\"", "ann@example.com");
    paytm->feedvalues();
    transport.Release();
    const auto sent = transport.SentTo("/createredeem");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[0].body)["Name"], "Ann \"N\"");
    std::string paytmBody = sent[1].body;
    // The key with its two quotes is 14 characters long. Once it is replaced by the other form's
    // key, the bodies must be equal character for character.
    paytmBody.replace(paytmBody.find("\"Paytm Number\""), 14, "\"Paypalid\"");
    EXPECT_EQ(paytmBody, sent[0].body) << "the two differ only in the key of the address";
    // This fixes the order of the two members as well, along with the line break and comma between
    // them.
    EXPECT_NE(sent[0].body.find("\"Requested_Amount\":\"$1\"\n,\"Redeemed_Points\":\"1000\""),
              std::string::npos);
}

TEST_F(CashOutTest, ARefusedOrUnansweredRequestShowsWhyAndLeavesTheBalance) {
    Balance(5000);
    redeem->redeemItem();
    struct Case {
        http::Response response;
        const char* log;
    };
    // The first is an answer in which the server says no, the second a connection that never gave
    // one. The player must see the same panel for both, and only the logged status differs.
    const Case cases[] = {
        {{true, 400, R"({"error":"bad-value","message":"\"Name\" is too long"})", ""}, "Status Code: 400"},
        {{false, 0, "", "connection refused"}, "Status Code: 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // The handler refers to the case of this turn. That holds because the answer is asked for
        // inside Feedvalues() below and not after the loop.
        answer = [&](const http::Request&) { return c.response; };
        // Hidden again for each case, as otherwise the second would pass on the panel opened by
        // the first.
        refused->SetActive(false);
        Fill(paypal, paypal->Paypal, "a@b.c", "Ann", "a@b.c");
        paypal->Feedvalues();
        EXPECT_TRUE(refused->activeSelf());
        EXPECT_FALSE(success->activeSelf());
        EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 5000);
        EXPECT_TRUE(engine::Log::Contains(c.log));
    }
}

TEST_F(CashOutTest, AProfileKeptOnThisDeviceSendsNoCashOut) {
    Balance(5000);
    redeem->redeemItem();
    // With the session set to local, the form must refuse by itself: the transport would accept
    // the request if it were sent, and the list of sent requests shows that it was not.
    backendclient::CurrentSession()->SetLocal(true);
    Fill(paypal, paypal->Paypal, "a@b.c", "Ann", "a@b.c");
    paypal->Feedvalues();
    EXPECT_TRUE(refused->activeSelf());
    EXPECT_FALSE(success->activeSelf());
    EXPECT_TRUE(transport.SentTo("/createredeem").empty());
    EXPECT_EQ(ShellState::Instance().profile.GetCoins(), 5000);
}

// The results window with its slots, and the history request it sends.
class ResultsWindowTest : public PlayerServicesTest {
protected:
    void SetUp() override {
        PlayerServicesTest::SetUp();
        transport.handlers["/history"] = [](const http::Request&) { return Ok({{"id", 1}}); };
        transport.handlers["/statistics"] = [](const http::Request&) {
            return Ok({{"statistics", json::object()}});
        };
        // The name is read when the request arrives, so a test can change myName between cases.
        transport.handlers["/userdata/me"] = [this](const http::Request&) {
            return Ok({{"data", {{"PlayerName", myName}}}});
        };
        engine->BeginBatch();
        window = Make<GameFinishWindowController>("Results");
        window->Window = engine->CreateObject("Window");
        // Four slots but only two prizes, because a match pays a first and a second prize. The
        // same index in each list belongs to the same slot, so the lists are filled together.
        for (int i = 0; i < 4; ++i) {
            window->AvatarsMain.push_back(engine->CreateObject("Slot" + std::to_string(i)));
            window->Names.push_back(MakeText("Name" + std::to_string(i)));
            window->Backgrounds.push_back(engine->CreateObject("Highlight" + std::to_string(i)));
            window->Backgrounds.back()->SetActive(false);
            window->placeIndicators.push_back(engine->CreateObject("Place" + std::to_string(i)));
        }
        for (int i = 0; i < 2; ++i) {
            window->PrizeMainObjects.push_back(engine->CreateObject("Badge" + std::to_string(i)));
            window->prizeText.push_back(MakeText("Prize" + std::to_string(i)));
        }
        engine->EndBatch();
        engine->Frame();
    }
    using P = GameFinishWindowController::Player;
    // Gives the query of the latest history request with its '?', or an empty text if none was
    // sent. Taking the last one lets several cases use the same window and transport.
    std::string HistoryQuery() const {
        const auto sent = transport.SentTo("/history");
        return sent.empty() ? "" : sent.back().url.substr(std::string("stand-in:/history").size());
    }

    GameFinishWindowController* window = nullptr;
    std::string myName = "Me";
};

TEST_F(ResultsWindowTest, TheHistoryQueryListsFinishedThenOtherNamesEachEncoded) {
    struct Case {
        std::vector<P> finished, others;
        int second;
        const char* query;
    };
    // Finished players come before the others: A finished and B not gives "A,B". Commas between
    // names stay plain while a comma inside a name becomes %2C, so the list can be split again. In
    // the last case the name "x&prizes=1" turns into "x%26prizes%3D1" and cannot add a second
    // prizes parameter.
    const Case cases[] = {
        {{{"A", "", ""}}, {{"B", "", ""}}, 0, "?players=A,B&prizes=500,0"},
        {{}, {{"B", "", ""}, {"C", "", ""}}, 100, "?players=B,C&prizes=500,100"},
        {{}, {}, 0, "?players=&prizes=500,0"},
        {{{"Ann, \"the\" & Co", "", ""}},
         {{"x&prizes=1", "", ""}},
         0,
         "?players=Ann%2C%20%22the%22%20%26%20Co,x%26prizes%3D1&prizes=500,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        window->showWindow(c.finished, c.others, 500, c.second);
        EXPECT_EQ(HistoryQuery(), c.query);
    }
}

TEST_F(ResultsWindowTest, AWinIsCreditedByNameOnTheThreeStatistics) {
    struct Case {
        std::vector<P> finished;
        std::string myName;
        bool credited;
    };
    // The first player to finish wins. "Me" in first place is credited although the nick differs,
    // and "Me" behind "Zed" is not. In the last case nobody finished and the own name is empty,
    // and these two empty values must not count as a match.
    const Case cases[] = {{{{"Me", "", "other-nick"}, {"Zed", "", ""}}, "Me", true},
                          {{{"Zed", "", ""}, {"Me", "", ""}}, "Me", false},
                          {{}, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName + std::to_string(c.finished.size()));
        transport.sent.clear();
        myName = c.myName;
        // One window serves all cases, so its winner is cleared along with the sent requests
        // before the next match is shown.
        window->WinnerName.clear();
        window->showWindow(c.finished, {{"Other", "", ""}}, 500, 0);
        const auto stats = transport.SentTo("/statistics");
        ASSERT_EQ(stats.size(), c.credited ? 1u : 0u);
        if (c.credited) {
            // One request carries all three statistics, each with the value 1.
            EXPECT_EQ(json::parse(stats[0].body),
                      json({{"Daily Wins", 1}, {"Weekly Wins", 1}, {"Monthly Wins", 1}}));
            EXPECT_TRUE(engine::Log::Contains("User statistics updated"));
        }
    }
}

TEST_F(ResultsWindowTest, SlotsPrizesAndTheLocalPlayersHighlight) {
    // The highlight goes by nick and not by name. The third text of B equals this nick, and B
    // follows the one finished player, so slot 1 is the local player's.
    ShellState::Instance().nameMy = "me-nick";
    window->showWindow({{"A", "avatar_1", "x"}}, {{"B", "avatar_2", "me-nick"}, {"C", "avatar_3", "y"}}, 500,
                       0);
    EXPECT_TRUE(window->Window->activeSelf());
    EXPECT_EQ(window->Names[1]->text, "B");
    EXPECT_TRUE(window->Backgrounds[1]->activeSelf());
    EXPECT_FALSE(window->Backgrounds[0]->activeSelf());
    // Only the badge is hidden; its text is still filled in with "0", as the last check shows.
    EXPECT_FALSE(window->PrizeMainObjects[1]->activeSelf()) << "a second prize of 0";
    EXPECT_FALSE(window->placeIndicators[1]->activeSelf()) << "more than one other player";
    // One finished and two other players fill slots 0 to 2, which leaves the fourth without a
    // player.
    EXPECT_FALSE(window->AvatarsMain[3]->activeSelf());
    EXPECT_EQ(window->prizeText[1]->text, "0");
}

TEST_F(PlayerServicesTest, UpdatePanelShowsOnlyWhenTheStoredVersionIsAboveTheRunningOne) {
    struct Case {
        const char* running;
        std::optional<float> stored;
        bool shown;
        float storedAfter;
    };
    // An equal version does not count as newer. "1.0.3" is not a plain number, so the panel stays
    // hidden even against 9.0. With nothing stored, the running version is written as the first
    // value, while a stored 0 counts as present and is left alone.
    const Case cases[] = {{"1.2", 1.3f, true, 1.3f},
                          {"1.2", 1.2f, false, 1.2f},
                          {"1.0.3", 9.0f, false, 9.0f},
                          {"1.2", std::nullopt, false, 1.2f},
                          {"1.2", 0.0f, false, 0.0f}};
    // The application's information is global, so its version is put back at the end for the tests
    // that follow. The checks in the loop are all EXPECTs, so a failure does not skip that step.
    const std::string running = AppInfo::Current().version;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " " + (c.stored ? std::to_string(*c.stored) : "none"));
        AppInfo::Current().version = c.running;
        engine::Preferences::DeleteAll();
        if (c.stored) {
            engine::Preferences::SetFloat("newVersion", *c.stored);
        }
        // The panel is assigned inside the batch so that the component has it before the first
        // frame, in which the versions are compared.
        engine->BeginBatch();
        auto* updates = Make<UpdateManager>("Updates");
        updates->updatePanel = engine->CreateObject("Panel");
        engine->EndBatch();
        engine->Frame();
        EXPECT_EQ(updates->updatePanel->activeSelf(), c.shown);
        // The default of -1 appears in no case, so a key that was not written cannot pass for a
        // stored 0.
        EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("newVersion", -1), c.storedAfter);
        // The component is removed and a frame is run, so that it is gone before the next case
        // changes the version and the preferences.
        engine->Destroy(&updates->object());
        engine->Frame();
    }
    AppInfo::Current().version = running;
}

TEST_F(PlayerServicesTest, TheFetchedVersionIsStoredAndAFailedFetchKeepsWhatTheConfigurationHeld) {
    transport.handlers["/config"] = [](const http::Request&) { return Ok({{"NewVersion", 2.5}}); };
    Make<DownloadAllContant>("Config");
    engine->Frame();
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("newVersion"), 2.5f);
    transport.handlers.erase("/config");
    // The 7 tells two outcomes apart: a preference left untouched would still read 7, while 2.5
    // shows that the last fetched value was written again.
    engine::Preferences::SetFloat("newVersion", 7);
    Make<DownloadAllContant>("Config again");
    engine->Frame();
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("newVersion"), 2.5f);
}

TEST_F(PlayerServicesTest, PushNoticesAreLoggedWithTheSenderAndNoToken) {
    int polls = 0;
    transport.handlers["/push"] = [&](const http::Request&) {
        // The counter is read before it is raised, so only the first poll delivers the message and
        // later ones get an empty list.
        return Ok(
            {{"messages", polls++ ? json::array() : json::array({{{"from", "Desk"}, {"message", "hi"}}})}});
    };
    Make<PushConfig>("Push");
    engine->Frame();
    EXPECT_TRUE(engine::Log::Contains("Recived Regestration Token : Desk"));
    EXPECT_FALSE(engine::Log::Contains("hi\n"));
}

TEST_F(PlayerServicesTest, EveryMenuLoadSharesTheOnePushLongPollOnItsWay) {
    transport.hold = true;  // the backend holds each long-poll
    transport.handlers["/push"] = [](const http::Request&) {
        return Ok({{"messages", json::array({{{"from", "Desk"}, {"message", "hi"}}})}});
    };
    engine::Engine::RegisterScene("Empty", [](engine::Engine&) {});
    for (int load = 0; load < 3; ++load) {
        engine->LoadSceneNow("Empty");
        Make<PushConfig>("Push");
        engine->Frame();
    }
    EXPECT_EQ(transport.SentTo("/push").size(), 1u) << "one long-poll for the client, not one per menu";
    transport.Release();
    engine->Frame();
    EXPECT_TRUE(engine::Log::Contains("Recived Regestration Token : Desk")) << "the listener of now hears it";

    engine->LoadSceneNow("Empty");  // nobody listens: no new poll goes out
    engine->RunFor(10);
    EXPECT_EQ(transport.SentTo("/push").size(), 1u);
}

}  // namespace
