// Delimited names on their way to a driver whose identifier quote is not
// the double quote: converted in a private copy that may grow.
#include <gtest/gtest.h>

#include <string>

#include "runtime/esql/execute/run.h"

namespace {

TEST(Delimiters, ConvertsNamesAndLeavesLiteralsAlone) {
    struct Case {
        char quote;
        std::string text;
        std::string sent;
    };
    const Case cases[] = {
        {'"', "SELECT \"a\"\"b\" FROM T", "SELECT \"a\"\"b\" FROM T"},
        {'`', "SELECT \"A\" FROM \"T\"", "SELECT `A` FROM `T`"},
        {'`', "SELECT \"a\"\"b\" FROM T", "SELECT `a\"b` FROM T"},
        {'`', "SELECT \"a`b\" FROM T", "SELECT `a``b` FROM T"},
        {'`', "SELECT '\"x\"', 'it''s \"y\"' FROM \"T\"", "SELECT '\"x\"', 'it''s \"y\"' FROM `T`"},
        {'`', "SELECT \"unclosed", "SELECT `unclosed"},
        {' ', "SELECT \"A\" FROM T", "SELECT  A  FROM T"},
        // Every character of the name doubled: the text grows past twice.
        {'`', "\"````\"", "``````````"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ks::esql::ConvertDelimiters(c.text, c.quote), c.sent);
    }
}

}  // namespace
