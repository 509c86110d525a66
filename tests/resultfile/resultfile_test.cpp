// Result rows and scrolling: rows come from the query once, the result file
// gives them back when the cursor moves over rows already read.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "lib/dbc/msgqueue.h"
#include "lib/sql/execution/fetch/resulttable.h"
#include "lib/sql/execution/resultfile.h"
#include "tests/support/queue_records.h"

namespace ks::test {
namespace {

TEST(ResultFile, ImageKeepsLengthsAndBinaryBytes) {
    ScopedQueue queue;
    RESULT_FILE* file = sql::execution::CreateResultFile(queue);
    ASSERT_NE(file, nullptr);
    KSBYTE_T bytes[] = {0, 255, 0, 7};
    char text[] = "abcdef";
    DBCVALUE row[3]{};
    row[1].type = DBC_VALUE_BINARY;
    row[1].data.binary = {4, bytes};
    row[2].type = DBC_VALUE_CHAR;
    row[2].data.string = {3, text};
    ASSERT_TRUE(sql::execution::PutRowImage(queue, file, 1, row, 2));
    bytes[1] = 1;
    text[0] = 'z';
    DBCVALUE back[3];
    ASSERT_TRUE(sql::execution::GetRowImage(file, 1, back, 2));
    EXPECT_EQ(back[1].data.binary.length, 4);
    EXPECT_EQ(std::vector<KSBYTE_T>(back[1].data.binary.data, back[1].data.binary.data + 4),
              (std::vector<KSBYTE_T>{0, 255, 0, 7}));
    EXPECT_EQ(back[2].data.string.length, 3);
    EXPECT_STREQ(back[2].data.string.data, "abc");
    EXPECT_FALSE(sql::execution::GetRowImage(file, 2, back, 2));
    EXPECT_EQ(back[1].type, DBC_VALUE_NULL);
    EXPECT_FALSE(sql::execution::GetRowImage(file, 0, back, 2));
    sql::execution::DropResultFile(file);
}

}  // namespace
}  // namespace ks::test
