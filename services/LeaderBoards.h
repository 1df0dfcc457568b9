#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/backend/PlayerServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "services/BackendLink.h"
#include "services/PrizeTable.h"

namespace engine {
class Text;
}

// A leaderboard screen: lists the first 100 entries of its statistic once, when it is created. The row walk
// asks for each entry's name, waits a second for it, adds a row (which reads the screen's row values when it
// starts), sets the values for that row and waits another second. The walk is a routine of this component,
// so it stops when the screen goes away. The daily, weekly and monthly screens differ only in their own
// row values.
class LeaderBoardScreen : public engine::Component {
public:
    std::string StatName;                      // scene data
    engine::Template tobespawnned;             // the row template
    engine::Object* tospawniniside = nullptr;  // the list that receives the rows
    // Says what the list is waiting for, that it is empty (emptyText) or why it failed; hidden once rows
    // come.
    engine::Text* statusText = nullptr;
    std::string emptyText = "No wins yet";
    PrizeTable prizes = PrizeTable::Standard();

    void GetLeaderBoardStats();
    void LeaderBoardResult(const std::vector<backendclient::LeaderboardEntry>& result);
    void LeaderBoardError(const std::string& error);
    void GetName(const std::string& playerId);
    void onres(const std::map<std::string, std::string>& result);
    void onerr(const std::string& error);

    // Rows added so far by this screen's walk.
    int rowsAdded() const { return rowsAdded_; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    LeaderBoardScreen(std::string& pos, std::string& name, std::string& prize);
    void OnCreate() override;

private:
    engine::Routine Walk(std::vector<backendclient::LeaderboardEntry> entries);
    void ShowStatus(const std::string& text);

    std::string& pos_;
    std::string& name_;
    std::string& prize_;
    BackendLink link_;
    int rowsAdded_ = 0;
};

// A row: shows rank, name and prize as its screen's values stood when the row started.
class LeaderBoardRow : public engine::Component {
public:
    engine::Text* posText = nullptr;
    engine::Text* Nametext = nullptr;
    engine::Text* PrizeText = nullptr;

protected:
    LeaderBoardRow(const std::string& pos, const std::string& name, const std::string& prize);
    void OnStart() override;

private:
    const std::string& pos_;
    const std::string& name_;
    const std::string& prize_;
};

class GetLeaderBoard : public LeaderBoardScreen {
public:
    static inline std::string Pos = "Rank", Name = "Name", Prize = "Prize";
    GetLeaderBoard() : LeaderBoardScreen(Pos, Name, Prize) {}
    const char* TypeName() const override { return "GetLeaderBoard"; }
};

class WeeklyGetLeaderBoard : public LeaderBoardScreen {
public:
    static inline std::string Pos = "Rank", Name = "Name", Prize = "Prize";
    WeeklyGetLeaderBoard() : LeaderBoardScreen(Pos, Name, Prize) {}
    const char* TypeName() const override { return "WeeklyGetLeaderBoard"; }
};

class MonthlyGetLeaderBoard : public LeaderBoardScreen {
public:
    static inline std::string Pos = "Rank", Name = "Name", Prize = "Prize";
    MonthlyGetLeaderBoard() : LeaderBoardScreen(Pos, Name, Prize) {}
    const char* TypeName() const override { return "MonthlyGetLeaderBoard"; }
};

class FillValues : public LeaderBoardRow {
public:
    FillValues() : LeaderBoardRow(GetLeaderBoard::Pos, GetLeaderBoard::Name, GetLeaderBoard::Prize) {}
    const char* TypeName() const override { return "FillValues"; }
};

class WeeklyFillValues : public LeaderBoardRow {
public:
    WeeklyFillValues()
        : LeaderBoardRow(WeeklyGetLeaderBoard::Pos, WeeklyGetLeaderBoard::Name, WeeklyGetLeaderBoard::Prize) {
    }
    const char* TypeName() const override { return "WeeklyFillValues"; }
};

class MonthlyFillValues : public LeaderBoardRow {
public:
    MonthlyFillValues()
        : LeaderBoardRow(MonthlyGetLeaderBoard::Pos, MonthlyGetLeaderBoard::Name,
                         MonthlyGetLeaderBoard::Prize) {}
    const char* TypeName() const override { return "MonthlyFillValues"; }
};
