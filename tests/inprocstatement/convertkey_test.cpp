// CONVERT of a key column compared with a dynamic parameter: the value,
// converted when the statement runs, positions the key (NULL, which no
// bytes of the converted field stand for, reads every row). Every
// comparison with values at the edges gives the rows of a copy keyed
// otherwise.
#include <string>
#include <vector>

#include "tests/inprocstatement/inprocstatement_fixture.h"

namespace ks::brisant::testing {
namespace {

using ::testing::ElementsAre;

class ConvertKeyParameters : public ::testing::TestWithParam<FileKind> {
  protected:
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no Micro Focus files here";
        }
        ASSERT_NE(db.Open(), nullptr);
        db.CreateTable("CREATE TABLE CODES (CODE CHAR(6), N INTEGER, PRIMARY KEY (CODE))");
        db.CreateTable("CREATE TABLE PLAIN (CODE CHAR(6), N INTEGER, PRIMARY KEY (N))");
        db.CreateTable("CREATE TABLE NNC (CODE CHAR(6) NOT NULL, N INTEGER, PRIMARY KEY (CODE))");
        db.CreateTable("CREATE TABLE NNPLAIN (CODE CHAR(6) NOT NULL, N INTEGER, PRIMARY KEY (N))");
        const char* rows[] = {"('ab', 1)", "('abc', 2)", "('abcdef', 3)", "('B', 4)",
                              "('a b', 5)", "('b', 6)",   "('', 7)"};
        for (const char* row : rows) {
            for (const char* table : {"CODES", "PLAIN", "NNC", "NNPLAIN"}) {
                db.Do(std::string("INSERT INTO ") + table + " VALUES " + row);
            }
        }
    }
    // The rows' N in order; the statement must not fail. The value stays
    // the parameter's until the rows are read.
    std::vector<std::string> Numbers(const std::string& table, const char* op,
                                     DBCVALUE value) {
        const std::string sql = "SELECT N FROM " + table +
                                " WHERE {fn CONVERT(CODE, SQL_BINARY)} " + op + " ? ORDER BY N";
        Stmt select(db.queue(),
                    BNPrepareS(db.queue(), db.location(), sql.c_str(), DBC_NTS, "", 0));
        PDBCVALUE values[] = {nullptr, &value};
        EXPECT_EQ(BNPutParamsS(db.queue(), select.get(), 1, values), DBC_SUCCESS);
        BNExecuteS(db.queue(), select.get());
        std::vector<std::string> rows = db.Rows(select.get());
        EXPECT_GE(DBCGetMsgCodeS(db.queue()), 0) << ::testing::PrintToString(Drain(db.queue()));
        DBCFreeMsgsS(db.queue());
        return rows;
    }
    EngineCatalog db{GetParam()};
};

DBCVALUE NullValue() {
    DBCVALUE v{};
    v.type = DBC_VALUE_NULL;
    return v;
}

TEST_P(ConvertKeyParameters, GiveTheRowsOfACopyKeyedOtherwise) {
    std::vector<std::string> texts = {"ab", "ab    ", "abcdefg", "abcdef", "", "a", "B", "\x7f"};
    std::vector<DBCVALUE> values;
    for (std::string& text : texts) {
        values.push_back(Char(text));
    }
    values.push_back(NullValue());
    for (const char* op : {"=", "<", "<=", ">", ">="}) {
        for (const DBCVALUE& value : values) {
            SCOPED_TRACE(std::string(op) + " " + Show(&value));
            EXPECT_EQ(Numbers("CODES", op, value), Numbers("PLAIN", op, value));
            // Declared NOT NULL, the empty code is a text, not NULL.
            EXPECT_EQ(Numbers("NNC", op, value), Numbers("NNPLAIN", op, value));
        }
    }
    // The edges, by hand: blanks behind a text are no part of it, a text
    // longer than the field equals nothing, NULL equals the NULL code.
    std::string ab = "ab    ", longer = "abcdefg";
    EXPECT_THAT(Numbers("CODES", "=", Char(ab)), ElementsAre("1"));
    EXPECT_THAT(Numbers("CODES", "=", Char(longer)), ElementsAre());
    EXPECT_THAT(Numbers("CODES", ">", Char(longer)), ElementsAre("6"));
    EXPECT_THAT(Numbers("CODES", "=", NullValue()), ElementsAre("7"));
    EXPECT_THAT(Numbers("CODES", ">", NullValue()), ElementsAre("1", "2", "3", "4", "5", "6"));
}

INSTANTIATE_TEST_SUITE_P(FileTypes, ConvertKeyParameters,
                         ::testing::Values(FileKind{"Temp", 11}, FileKind{"DISAM", 8},
                                           FileKind{"MicroFocus", 1}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label);
                         });

}  // namespace
}  // namespace ks::brisant::testing
