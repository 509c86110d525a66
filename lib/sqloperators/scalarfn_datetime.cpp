// CURRENT_DATE and its kin, and the parts and names of dates and times.
#include <array>
#include <cstdint>
#include <string_view>

#include "lib/dbc/datatypes/civilcalendar.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/scalarfn_call.h"

namespace ks::sql::scalar {

namespace {

// Answers the date and time functions, either from the call's current timestamp or from its
// argument. DateTimeFunction serves the current values first, as these look at no argument, then
// answers a null argument with null and hands the rest to TimePart or DatePart. DatePart
// normalises its date before deriving anything, so the weekday and month it gets can index these
// name tables, which start at Sunday and at January.
constexpr std::array<std::string_view, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The date with its fields brought into range (day 0 is the last day of
// the month before, month 13 January of the next year).
ks::calendar::CivilDate Normalized(const DBCDATE& d) {
    // The time is given as midnight, so nothing carries into the day from below.
    ks::calendar::CivilDateTime n = ks::calendar::Normalize({d.year, d.month, d.day, 0, 0, 0});
    return {n.year, static_cast<int>(n.month), static_cast<int>(n.day)};
}

std::int64_t DaysOf(const ks::calendar::CivilDate& d) {
    return ks::calendar::DaysFromCivil(d.year, d.month, d.day);
}

// 0 for Sunday to 6 for Saturday (1 January 1970 was a Thursday).
int Weekday(std::int64_t days) {
    // The % operator keeps the sign of the dividend, hence the added 7 and the second remainder
    // for days before 1970. Day 0 gives 4, Thursday; day -5 gives -1, then 6, Saturday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

int DayOfYear(const ks::calendar::CivilDate& d) {
    // The added 1 makes 1 January day 1; 1 March of a leap year is 60 days later and so day 61.
    return static_cast<int>(DaysOf(d) - ks::calendar::DaysFromCivil(d.year, 1, 1)) + 1;
}

// Weeks start on Sunday; the week that holds 1 January is week 1.
int Week(const ks::calendar::CivilDate& d) {
    int first_weekday = Weekday(ks::calendar::DaysFromCivil(d.year, 1, 1));
    // If 1 January is a Thursday (4), day 3, the Saturday, gives 13 / 7 = 1 and day 4, the Sunday,
    // 14 / 7 = 2.
    return (DayOfYear(d) + 6 + first_weekday) / 7;
}

void DatePart(const Call& call, int code) {
    DBCDATE date{};
    if (!call.ReadDate(0, &date)) {
        return;
    }
    ks::calendar::CivilDate d = Normalized(date);
    switch (code) {
        case kFnDayName:
            call.SetView(kDayNames[static_cast<std::size_t>(Weekday(DaysOf(d)))]);
            break;
        case kFnDayOfMonth:
            call.SetInteger(d.day);
            break;
        case kFnDayOfWeek:
            // SQL counts the weekdays from 1 for Sunday, Weekday from 0.
            call.SetInteger(Weekday(DaysOf(d)) + 1);
            break;
        case kFnDayOfYear:
            call.SetInteger(DayOfYear(d));
            break;
        case kFnMonth:
            call.SetInteger(d.month);
            break;
        case kFnMonthName:
            call.SetView(kMonthNames[static_cast<std::size_t>(d.month - 1)]);
            break;
        case kFnQuarter:
            // Integer division groups the months by three: March gives 5 / 3 = 1, April 6 / 3 = 2.
            call.SetInteger((d.month + 2) / 3);
            break;
        case kFnWeek:
            call.SetInteger(Week(d));
            break;
        default:
            call.SetWideInteger(d.year);
            break;
    }
}

void TimePart(const Call& call, int code) {
    DBCTIME time{};
    if (!call.ReadTime(0, &time)) {
        return;
    }
    // The caller lets only the three time codes through, so what is neither hour nor minute is the
    // second.
    call.SetInteger(code == kFnHour ? time.hour : (code == kFnMinute ? time.minute : time.second));
}

}  // namespace

void DateTimeFunction(const Call& call, int code) {
    const DBCTIMESTAMP& now = call.now();
    switch (code) {
        case kFnCurrentDate:
        case kFnCurDate:
            call.SetDate({now.year, now.month, now.day});
            return;
        case kFnCurrentTime:
        case kFnCurTime:
            call.SetTime({now.hour, now.minute, now.second});
            return;
        case kFnCurrentTimestamp:
        case kFnNow:
            call.SetTimestamp(now);
            return;
        default:
            break;
    }
    if (call.IsNull(0)) {
        call.SetNull();
    } else if (code == kFnHour || code == kFnMinute || code == kFnSecond) {
        TimePart(call, code);
    } else {
        DatePart(call, code);
    }
}

}  // namespace ks::sql::scalar
