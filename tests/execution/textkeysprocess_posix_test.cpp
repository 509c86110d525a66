// An equal text read by a text key takes one start while the handle knows
// that no record of the key holds a byte with other forms. The session's
// statements share their read handles, and another process then writes a
// record of such bytes: the next statement finds it by its plain text, as
// does every one after it, since a handle is taken again only while its
// file is as it was when the handle was opened.
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/execution/execution_fixture.h"
#include "tests/execution/watchedchild_posix.h"

namespace ks::test {
namespace {

class TextKeysElsewhere : public EngineTest, public ::testing::WithParamInterface<FileKind> {
  protected:
    // The IDs a query gives, in order (the read by key gives them in the
    // key's).
    std::vector<Row> Ids(const std::string& query) {
        std::vector<Row> rows = Run(query);
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return std::stoi(a.at(0)) < std::stoi(b.at(0));
        });
        return rows;
    }

    void SetUp() override {
        if (!KindAvailable(GetParam())) {
            GTEST_SKIP() << "no " << GetParam().label << " files in this build";
        }
        if (GetParam().type == 11) {
            GTEST_SKIP() << "a temporary file lives in this process alone";
        }
        Start("", GetParam());
    }

    // Runs `text` in a copy of this process with open files of its own.
    void RunInAnotherProcess(const std::string& text) {
        WatchedChild child([&](int) { return RunAsAnotherProcess(text) == Rows({{"1"}}) ? 0 : 1; });
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text << ": " << EndOf(status);
    }
};

TEST_P(TextKeysElsewhere, ARecordOfOtherFormsWrittenByAnotherProcessIsFoundByItsPlainText) {
    // Twelve plain values sought before the last: the handle learns the key.
    std::string values;
    std::vector<std::string> inserts{"INSERT INTO ONE VALUES (1)"};
    std::vector<Row> plain;
    for (int i = 1; i <= 12; ++i) {
        values += "'A" + std::to_string(i) + "', ";
        inserts.push_back("INSERT INTO TX VALUES (" + std::to_string(i) + ", 'A" +
                          std::to_string(i) + "')");
        plain.push_back({std::to_string(i)});
    }
    Table("CREATE TABLE ONE (X INTEGER)");
    Table("CREATE TABLE TX (ID INTEGER NOT NULL, CODE CHAR(8), UNIQUE (ID), DUPLICATE (CODE))",
          inserts);
    Settle("TX");
    const std::string query = "SELECT ID FROM TX WHERE CODE IN (" + values + "'EF', 'ae')";
    EXPECT_EQ(Ids(query), plain);
    EXPECT_EQ(Ids(query), plain);

    struct Write {
        const char* text;
        int id;
    };
    const Write writes[] = {
        {"INSERT INTO TX SELECT 20, CONCAT(CONCAT('E', CHAR(173)), 'F') FROM ONE", 20},
        {"INSERT INTO TX SELECT 21, CHAR(230) FROM ONE", 21},
        {"UPDATE TX SET CODE = CONCAT('EF', CHAR(0)) WHERE ID = 12", 12},
    };
    std::vector<Row> found = plain;
    for (const Write& write : writes) {
        SCOPED_TRACE(write.text);
        RunInAnotherProcess(write.text);
        if (write.id > 12) {
            found.push_back({std::to_string(write.id)});
        }
        EXPECT_EQ(Ids(query), found);
        // Kept again once the file has settled.
        Settle("TX");
        EXPECT_EQ(Ids(query), found);
        EXPECT_EQ(Ids(query), found);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextKeysElsewhere, ::testing::ValuesIn(kFileKinds), KindTestName);

}  // namespace
}  // namespace ks::test
