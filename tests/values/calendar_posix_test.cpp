// Calendar arithmetic under different time zones of the process: the results
// must not change, also across the days on which clocks change.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/dbc/values/value.h"
#include "tests/support/queue_records.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

// Sets TZ for the life of the object and makes the C library read it.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        env_.emplace("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        env_.reset();
        tzset();
    }

  private:
    std::optional<ks::os::ScopedEnv> env_;
};

// The local hour at 2024-07-01 00:00 UTC, to see that a zone is in force.
int LocalHourInJuly() {
    std::time_t instant = 1719792000;
    std::tm local{};
    localtime_r(&instant, &local);
    return local.tm_hour;
}

// Each day from 1969-12-01 on for 460 days, and the days around the clock
// changes of 2024 in Europe: the day before minus the day, the day plus one
// day, a time of day plus 90 minutes and plus one month.
std::vector<std::string> Sweep() {
    std::vector<DBCVALUE> days;
    for (int i = 0; i < 460; ++i) {
        days.push_back(Date(1969, 12, 1 + i));
    }
    for (int day = 25; day <= 31; ++day) {
        days.push_back(Date(2024, 3, day));
        days.push_back(Date(2024, 10, day));
    }
    ScopedQueue queue;
    std::vector<std::string> results;
    const DBCVALUE one_day = Interval(DBC_INTERVAL_DAY, DBC_INTERVAL_DAY, 0, 0, 1, 0, 0, 0);
    const DBCVALUE ninety_minutes =
        Interval(DBC_INTERVAL_MINUTE, DBC_INTERVAL_MINUTE, 0, 0, 0, 0, 90, 0);
    const DBCVALUE one_month = Interval(DBC_INTERVAL_MONTH, DBC_INTERVAL_MONTH, 0, 1, 0, 0, 0, 0);
    for (const DBCVALUE& day : days) {
        DBCVALUE result{};
        DBCVALUE next{};
        DBCAddS(queue, &day, &one_day, &next);
        next = Date(next.data.ts.year, next.data.ts.month, next.data.ts.day);
        DBCSubtractS(queue, &next, &day, &result);
        results.push_back(Describe(result));
        DBCVALUE stamp = Stamp(day.data.d.year, day.data.d.month, day.data.d.day, 1, 45, 0);
        DBCAddS(queue, &stamp, &ninety_minutes, &result);
        results.push_back(Describe(result));
        DBCAddS(queue, &day, &one_month, &result);
        results.push_back(Describe(result));
    }
    return results;
}

TEST(CalendarTimeZones, ResultsAreTheSameInEveryZone) {
    std::vector<std::string> utc;
    {
        ScopedTimeZone zone("UTC0");
        utc = Sweep();
    }
    struct Zone {
        const char* name;
        int july_hour;  // -1: not checked (needs the zone database)
    };
    for (Zone z : {Zone{"CET-1CEST,M3.5.0,M10.5.0/3", 2}, Zone{"EST5EDT,M3.2.0,M11.1.0", 20},
                   Zone{"NZST-12NZDT,M9.5.0,M4.1.0/3", 12}, Zone{"Europe/Berlin", -1}}) {
        ScopedTimeZone zone(z.name);
        if (z.july_hour >= 0) {
            ASSERT_EQ(LocalHourInJuly(), z.july_hour) << z.name << " is in force";
        }
        EXPECT_EQ(Sweep(), utc) << z.name;
    }
    // And the results themselves: a day is one day, 01:45 plus 90 minutes is
    // 03:15 on the same day.
    for (std::size_t i = 0; i < utc.size(); i += 3) {
        EXPECT_EQ(utc[i], "interval 4,4: 0 0 1 0 0 0 0");
        EXPECT_NE(utc[i + 1].find(" 3:15:0.0"), std::string::npos) << utc[i + 1];
    }
}

}  // namespace
