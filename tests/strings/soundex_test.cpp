#include <gtest/gtest.h>

#include <string>

#include "lib/dbc/strings/dbcstring.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::DrainQueue;
using ks::test::ScopedQueue;

struct SoundexCase {
    const char* source;
    DBCLEN length;
    const char* code;
};

constexpr SoundexCase kCases[] = {
    {"Robert", DBC_NTS, "R163"},
    {"Rupert", DBC_NTS, "R163"},
    {"Tymczak", DBC_NTS, "T520"},   // a vowel does not separate two equal codes
    {"Ashcraft", DBC_NTS, "A226"},  // h does
    {"Pfister", DBC_NTS, "P123"},   // the first letter's code does not count
    {"Lee", DBC_NTS, "L000"},       // unfilled places keep their zero
    {"", DBC_NTS, "0000"},
    {"    ", DBC_NTS, "0000"},
    {nullptr, 5, "0000"},
    {"robert", DBC_NTS, "R163"},       // the first letter is upper-cased
    {"Bbbx", DBC_NTS, "B120"},         // equal codes in a row are written once
    {"Bbab", DBC_NTS, "B100"},         // a vowel between them changes nothing
    {"Bbwb", DBC_NTS, "B110"},         // w separates them as h does
    {"O'Co-nn ell", DBC_NTS, "O254"},  // other characters are skipped
    {"1abc", DBC_NTS, "1120"},         // the first character stands as it is
    {"\xE9lan", DBC_NTS,
     "\xE9"
     "450"},
    {"Ba\xE9r", DBC_NTS, "B600"},  // letters outside ASCII are skipped
    {"Robert  ", DBC_NTS, "R163"},
    {"Washington", DBC_NTS, "W252"},
    {"Washington", 4, "W200"},  // only the given length counts
    {"Jackson", DBC_NTS, "J250"},
};

TEST(Soundex, CodesFollowTheLetterTable) {
    for (const SoundexCase& c : kCases) {
        SCOPED_TRACE(c.source ? c.source : "(null)");
        ScopedQueue queue;
        char target[8] = "#######";
        EXPECT_EQ(DBCSoundexS(queue, c.source, c.length, target, sizeof(target)), DBC_SUCCESS);
        EXPECT_STREQ(target, c.code);
        EXPECT_TRUE(DrainQueue(queue).empty());
    }
}

}  // namespace
