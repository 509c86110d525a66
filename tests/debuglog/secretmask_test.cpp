/*
 * Runs tables of connection strings through the two functions that hide passwords and compares the
 * results exactly. The first test expects each password value replaced by five asterisks; the
 * second expects the whole pair gone, together with one separator. Both hand their function as a
 * pointer to one shared loop, so a new case is just one more row.
 */
#include "lib/base/text/secretmask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MaskCase {
    const char* text;
    const char* expected;
};

void ExpectEach(std::string (*change)(std::string_view), const std::vector<MaskCase>& cases) {
    for (const MaskCase& c : cases) {
        // The rows share one EXPECT_EQ, so the trace adds the input text to a failure to tell
        // which row it was.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(change(c.text), c.expected);
    }
}

// A value runs to the next semicolon outside braces: {a;{b;}c} nests and ends before ;UID=u, while
// {unbalanced;UID=u never closes and is masked to the end.
TEST(SecretMask, PasswordValuesAreReplaced) {
    ExpectEach(ks::text::MaskSecrets, {
        {"UID=joe;PWD=secret;DSN=x", "UID=joe;PWD=*****;DSN=x"},
        {"Password=abc", "Password=*****"},
        {"pwd = abc ; x=1", "pwd =*****; x=1"},
        {"PWD={a;b}c;UID=u", "PWD=*****;UID=u"},
        {"PWD={a;{b;}c};UID=u", "PWD=*****;UID=u"},
        {"PWD={unbalanced;UID=u", "PWD=*****"},
        {"NEWPWD=a;OldPassword=b;db_passwd=c", "NEWPWD=*****;OldPassword=*****;db_passwd=*****"},
        {"PWD=", "PWD=*****"},
        {"PWD=;UID=u", "PWD=*****;UID=u"},
        {"Attributes='UID=a;PWD=s'", "Attributes='UID=a;PWD=*****"},
        {"x=1,pwd=2", "x=1,pwd=*****"},
        // Not a password keyword.
        {"PWDX=a;PASSWORDS=b;PW=c", "PWDX=a;PASSWORDS=b;PW=c"},
        {"no secrets here", "no secrets here"},
        {"PWD alone", "PWD alone"},
        {"=PWD;x", "=PWD;x"},
        {"", ""},
    });
}

TEST(SecretMask, PasswordPairsAreLeftOut) {
    ExpectEach(ks::text::WithoutSecrets, {
        {"DSN=x;UID=joe;PWD=secret", "DSN=x;UID=joe"},
        {"PWD=secret;DSN=x", "DSN=x"},
        {"DSN=x;Password={a;b}c;UID=u;", "DSN=x;UID=u;"},
        {"DRIVER={SQLite3};pwd = s ;Database=/tmp/r.db", "DRIVER={SQLite3};Database=/tmp/r.db"},
        {"NEWPWD=a;OldPassword=b;db_passwd=c", ""},
        {"PWD=;UID=u", "UID=u"},
        {"PWD={unbalanced;UID=u", ""},
        {"PWD=a;PWD=b;", ""},
        // A pair inside another value keeps its place, masked.
        {"x=1,pwd=2;y=3", "x=1,pwd=*****;y=3"},
        {"Attributes='UID=a;PWD=s';y=3", "Attributes='UID=a;y=3"},
        // Nothing to leave out.
        {"PWDX=a;PASSWORDS=b", "PWDX=a;PASSWORDS=b"},
        {"DSN=x;", "DSN=x;"},
        {"no pairs", "no pairs"},
        {"", ""},
    });
}

}  // namespace
