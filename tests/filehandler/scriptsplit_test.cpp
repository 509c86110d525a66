// Scripts cut into statements at the ";" tokens of the SQL lexer.
#include "runtime/filehandler/tables/scriptsplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Cuts each script and compares the pieces with the expected texts. A ";" within a literal, a
// quoted name or a comment does not cut. The cutting ";" is dropped but white space after it
// stays, so the second DELETE begins with its newline. Pieces of white space alone give no
// statement.
TEST(ScriptSplit, OnlySemicolonTokensCut) {
    using V = std::vector<std::string>;
    struct Case {
        std::string script;
        V statements;
    } cases[] = {
        {"DELETE FROM A;\nDELETE FROM B;\nDELETE FROM C",
         {"DELETE FROM A", "\nDELETE FROM B", "\nDELETE FROM C"}},
        {"INSERT INTO T VALUES ('a;b');", {"INSERT INTO T VALUES ('a;b')"}},
        {"CREATE TABLE \"x;y\" (A INT);", {"CREATE TABLE \"x;y\" (A INT)"}},
        {"SELECT 1 -- one; two\n;SELECT 2", {"SELECT 1 -- one; two\n", "SELECT 2"}},
        {"SELECT /* a; b */ 1; SELECT 2", {"SELECT /* a; b */ 1", " SELECT 2"}},
        {"SET @a = 1; SELECT @a", {"SET @a = 1", " SELECT @a"}},
        {"SELECT #x; SELECT 3", {"SELECT #x", " SELECT 3"}},
        {";; \n ;", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::fh::SplitScript(c.script), c.statements) << c.script;
    }
}

}  // namespace
