// The file description of CREATE TABLE trees: file name, file type and the
// attribute text with organisation, record length, compression and keys.
#include <gmock/gmock.h>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqlparser/columnlength.h"
#include "lib/sqlparser/fileinfo.h"
#include "tests/parser/parser_fixture.h"

namespace ks::test {
namespace {

struct FileInfoCase {
    std::string sql;
    // Returned as the file type unless the statement has a FILETYPE clause: 'TEMP' replaces 1 by
    // 11, and 'C-ISAM' replaces it by 7.
    int default_type;
    // Makes the record of SYSTABLES one byte longer, 6 instead of 5, and leaves a table with
    // another name unchanged.
    bool protected_catalog;
    std::string filename;  // "" for none
    int filetype;
    std::string attributes;
};

// GoogleTest finds this function by its name and prints the statement for a failing case.
void PrintTo(const FileInfoCase& c, std::ostream* os) {
    *os << c.sql;
}

class FileInfo : public ::testing::TestWithParam<FileInfoCase> {};

TEST_P(FileInfo, DescribesTheFile) {
    const FileInfoCase& c = GetParam();
    Request request(c.sql);
    // The tree is used right below, so the test stops here if the statement did not parse cleanly.
    ASSERT_THAT(request.parsed().messages, ::testing::IsEmpty());
    ScopedQueue queue;
    KSHEAP heap = ks_hpcreate(1024);
    KSTCHAR_T* filename = nullptr;
    KSTCHAR_T* attributes = nullptr;
    // No case expects -1, so an output that was never set is noticed.
    int filetype = -1;
    EXPECT_EQ(DDGetFileInfoS(queue, request.trees().at(0)->data.createtable, heap, c.default_type,
                             c.protected_catalog ? 1 : 0, &filename, &filetype, &attributes),
              DBC_SUCCESS);
    // A statement without FILENAME leaves the pointer null, and a string may not be built from
    // null.
    EXPECT_EQ(filename != nullptr ? std::string(filename) : "", c.filename);
    EXPECT_EQ(filetype, c.filetype);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(std::string(attributes), c.attributes);
    // Destroyed last, because the returned texts may lie in this heap.
    ks_hpdestroy(heap);
}

// The common start for tables without keys; each case appends its record length.
const std::string kSeq = "Organization=Sequential;RecordingMode=Fixed;MaxRecLen=";

// The record length is the sum of the column lengths: CHAR(10) and INTEGER give 10 + 4 = 14. A
// RELATIVE KEY column is not part of the record, so only CHAR(3) counts there. Key components keep
// the order of the clause, so DUPLICATE (B, A) lists offset 2 before offset 0. Of repeated
// FILENAME or DATA COMPRESSED clauses the first one counts, and a compression of 0 adds no text.
INSTANTIATE_TEST_SUITE_P(
    CreateTable, FileInfo,
    ::testing::Values(
        FileInfoCase{"CREATE TABLE T (A CHAR(10), B INTEGER)", 8, false, "", 8, kSeq + "14"},
        FileInfoCase{"CREATE TABLE T (A CHAR(10) PRIMARY KEY, B INTEGER)", 0, false, "", 0,
                     "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=14;"
                     "Keys={{Unique=Yes;Components={{Offset=0;Length=10}}}}"},
        FileInfoCase{"CREATE TABLE T (R INTEGER RELATIVE KEY, A CHAR(3))", 0, false, "", 0,
                     "Organization=Relative;RecordingMode=Fixed;MaxRecLen=3"},
        FileInfoCase{"CREATE TABLE T (A CHAR(2), B SMALLINT, DUPLICATE (B, A))", 0, false, "", 0,
                     "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=4;"
                     "Keys={{Unique=No;Components={{Offset=2;Length=2},{Offset=0;Length=2}}}}"},
        FileInfoCase{"CREATE TABLE SYSTABLES (A CHAR(5))", 0, true, "", 0, kSeq + "6"},
        FileInfoCase{"CREATE TABLE SYSTABLES (A CHAR(5))", 0, false, "", 0, kSeq + "5"},
        FileInfoCase{"CREATE TABLE OTHER (A CHAR(5))", 0, true, "", 0, kSeq + "5"},
        // Keys in order: PRIMARY KEY clauses, PRIMARY KEY columns, UNIQUE and
        // DUPLICATE clauses, UNIQUE and DUPLICATE columns.
        FileInfoCase{"CREATE TABLE T (A CHAR(1) DUPLICATE, B CHAR(2) UNIQUE, C CHAR(3) PRIMARY "
                     "KEY, UNIQUE (A, C), PRIMARY KEY (B), DATA COMPRESSED (2), DATA COMPRESSED "
                     "(5), FILENAME 'x.dat', FILENAME 'y.dat', FILETYPE 'TEMP')",
                     1, false, "x.dat", 11,
                     "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=6;Compression=2;"
                     "Keys={{Unique=Yes;Components={{Offset=1;Length=2}}},"
                     "{Unique=Yes;Components={{Offset=3;Length=3}}},"
                     "{Unique=Yes;Components={{Offset=0;Length=1},{Offset=3;Length=3}}},"
                     "{Unique=No;Components={{Offset=0;Length=1}}},"
                     "{Unique=Yes;Components={{Offset=1;Length=2}}}}"},
        FileInfoCase{"CREATE TABLE T (A INTEGER, DATA COMPRESSED (0), FILETYPE 'C-ISAM')", 1, false,
                     "", 7, kSeq + "4"},
        FileInfoCase{"CREATE TABLE T (A NUMERIC(7,2), B DECIMAL(7,2), C DATE, D TIME, E "
                     "TIMESTAMP, F DOUBLE, H REAL, I FLOAT, J BIT, L TINYINT, N "
                     "LONGVARBINARY(9))",
                     0, false, "", 0, kSeq + "70"}));

// The second argument is the precision. Seven digits take 4 bytes as NUMERIC but 7 as DECIMAL,
// which is why both types appear in the 70-byte record above.
TEST(ColumnStorageLength, ByType) {
    EXPECT_EQ(ks::sql::ColumnStorageLength(2, 7), 4);    // NUMERIC
    EXPECT_EQ(ks::sql::ColumnStorageLength(3, 7), 7);    // DECIMAL
    EXPECT_EQ(ks::sql::ColumnStorageLength(-5, 19), 0);  // BIGINT
    EXPECT_EQ(ks::sql::ColumnStorageLength(93, 0), 16);
}

}  // namespace
}  // namespace ks::test
