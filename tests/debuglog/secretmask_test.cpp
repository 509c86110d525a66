#include "lib/base/secretmask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SecretMask, PasswordValuesAreReplaced) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ks::text::MaskSecrets(c.text), c.expected);
    }
}

}  // namespace
