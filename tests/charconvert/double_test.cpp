/*
 * Drives DBCCharToDoubleS with a table of texts, then checks the message of a failure and the
 * exactness of the result. Every call gets an error queue and an output variable, and the tests
 * judge it by the stored number, the states drained from the queue or the return code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/messages/messages.h"
#include "tests/support/queue_states.h"

namespace {

using ks::test::DrainStates;
using ks::test::DrainTexts;
using ks::test::ScopedQueue;

// Preloaded into the output, so a failed read that still stored something shows up. No text in the
// table yields this number.
constexpr double kUnchanged = -777.25;

struct DoubleCase {
    std::string text;
    double value;  // kUnchanged: the output must stay as it was
    const char* states;
};

TEST(CharToDouble, ReadsOneDecimalNumberWithWhiteSpaceAround) {
    const DoubleCase cases[] = {
        {"12.5", 12.5, ""},
        {"  12.5  ", 12.5, ""},
        {"\t-1e3\n", -1000.0, ""},
        {"+.5", 0.5, ""},
        {"5.", 5.0, ""},
        {"1.5E+2", 150.0, ""},
        {"-0", -0.0, ""},
        {"1e-400", 0.0, ""},                           // below the smallest double: zero
        {std::string("12\0xyz", 6), 12.0, ""},         // reading ends at a NUL
        {"1" + std::string(110, '0'), 1e98, "01004"},  // cut to 99 characters
        {"12.5x", kUnchanged, "22018"},
        {"abc", kUnchanged, "22018"},
        {"", kUnchanged, "22018"},
        {"   ", kUnchanged, "22018"},
        {"1 2", kUnchanged, "22018"},
        {"- 5", kUnchanged, "22018"},
        {"1,5", kUnchanged, "22018"},
        {"1e", kUnchanged, "22018"},
        {".", kUnchanged, "22018"},
        {"1e999", kUnchanged, "22018"},  // too large for a double
        {"inf", kUnchanged, "22018"},
        {"nan", kUnchanged, "22018"},
        {"0x10", kUnchanged, "22018"},
    };
    for (const DoubleCase& c : cases) {
        ScopedQueue queue;
        double value = kUnchanged;
        // The length is passed explicitly because one text holds a NUL: six characters are
        // announced, and 12.0 comes from the two before it.
        DBCCharToDoubleS(queue, &value, c.text.data(), static_cast<DBCLEN>(c.text.size()));
        EXPECT_EQ(value, c.value) << c.text;
        // -0.0 and 0.0 compare equal, so the sign of "-0" needs this separate check.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
        EXPECT_EQ(DrainStates(queue), c.states) << c.text;
    }
}

TEST(CharToDouble, FailureCarriesTheCatalogText) {
    ScopedQueue queue;
    double value = 0;
    EXPECT_EQ(DBCCharToDoubleS(queue, &value, "12a", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(DrainTexts(queue), std::vector<std::string>{DBCMSG_NO_NUMERIC_LITERAL_S});
}

TEST(CharToDouble, ReadsShortestRoundTripTextsExactly) {
    const double values[] = {
        0.1,           1.0 / 3.0,      2.2250738585072014e-308, 1.7976931348623157e308,
        123456789.125, -9.87654321e-12};
    for (double v : values) {
        char text[64];
        // Seventeen significant digits identify any double, which is why the comparison below can
        // demand exact equality.
        std::snprintf(text, sizeof text, "%.17g", v);
        ScopedQueue queue;
        double back = 0;
        DBCCharToDoubleS(queue, &back, text, DBC_NTS);
        EXPECT_EQ(back, v) << text;
    }
}

}  // namespace
