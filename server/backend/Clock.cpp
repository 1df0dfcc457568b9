/*
 * Turns UTC milliseconds into the text keys of days, ISO weeks and months. The key functions share
 * DayOf, which cuts a moment down to its calendar day, and pad their numbers with zeros so that
 * keys of four-digit years sort by time.
 */
#include "server/backend/Clock.h"

#include <chrono>
#include <cstdio>

namespace backend {

namespace {

using namespace std::chrono;

sys_days DayOf(int64_t ms) {
    // floor rounds towards the past, so -1 ms falls on 1969-12-31; a plain cast would round it up
    // to 1970-01-01.
    return floor<days>(sys_time<milliseconds>(milliseconds(ms)));
}

}  // namespace

int64_t SystemClock::NowMs() const {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string DayKey(int64_t ms) {
    const year_month_day d{DayOf(ms)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    return text;
}

std::string IsoWeekKey(int64_t ms) {
    const sys_days day = DayOf(ms);
    // The ISO year is the year of the week's Thursday; week 1 holds that year's first Thursday.
    const unsigned isoWeekday = weekday{day}.iso_encoding();  // Monday 1 .. Sunday 7
    // Friday 2027-01-01 has its Thursday on 2026-12-31, 364 days after 2026-01-01, so its week is
    // 364 / 7 + 1 = 53 and the key "2026-W53".
    const sys_days thursday = day - days(isoWeekday - 1) + days(3);
    const year isoYear = year_month_day{thursday}.year();
    const sys_days firstDay = sys_days{isoYear / January / 1};
    const int week = int((thursday - firstDay).count() / 7 + 1);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-W%02d", int(isoYear), week);
    return text;
}

std::string MonthKey(int64_t ms) {
    const year_month_day d{DayOf(ms)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u", int(d.year()), unsigned(d.month()));
    return text;
}

}  // namespace backend
