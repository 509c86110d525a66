// Numbers read and written the same way when the process runs under a locale
// whose decimal point is a comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <utility>

#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/values/value.h"
#include "tests/support/queue_states.h"

namespace {

using ks::test::DrainStates;
using ks::test::ScopedQueue;

// Switches the whole C locale to one with a decimal comma for the life of the
// object, if the system has one.
class ScopedCommaLocale {
  public:
    ScopedCommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "German"}) {
            if (std::setlocale(LC_ALL, name) != nullptr &&
                std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                active_ = true;
                return;
            }
        }
        std::setlocale(LC_ALL, saved_.c_str());
    }
    ~ScopedCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool active() const { return active_; }

  private:
    std::string saved_;
    bool active_ = false;
};

TEST(NumericLocale, DoesNotChangeHowNumbersAreReadOrWritten) {
    ScopedCommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma on this system";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the C library follows the comma locale";

    ScopedQueue queue;
    double value = 0;
    EXPECT_EQ(DBCCharToDoubleS(queue, &value, "1.5", DBC_NTS), DBC_SUCCESS);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(DBCCharToDoubleS(queue, &value, "2,5", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(DrainStates(queue), "22018");

    DBCVALUE number{};
    number.type = DBC_VALUE_DOUBLE;
    char text[32];
    for (auto [f, expected] : {std::pair{1234567.0, "1.23457E+06"}, std::pair{0.5, "0.5"}}) {
        number.data.f = f;
        EXPECT_EQ(DBCGetValueTextDataS(queue, &number, text, sizeof text, 0), DBC_SUCCESS);
        EXPECT_STREQ(text, expected);
    }
}

}  // namespace
