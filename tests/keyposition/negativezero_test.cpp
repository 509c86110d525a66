// Keys over signed DISPLAY fields that hold negative zeros, as programs
// other than this system's leave them: a negative zero reads as 0, so an
// equal search for 0 through the key finds it beside the zeros, although
// the key's bytes put it apart from them (a sign zone over the last digit,
// a leading sign byte).
#include <string>
#include <vector>

#include "lib/datasrc/tables/dscodes.h"
#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

// The libraries of the file kinds are named by the environment that
// keyposition_test.cpp registers for the whole program.
namespace ks::test::negativezero {
namespace {

using ::testing::UnorderedElementsAreArray;

// One record: its number, the bytes of AMOUNT (DECIMAL(5,2), the sign in
// the last digit's zone) and of LEVEL (a leading sign byte and 3 digits).
struct LedgerRecord {
    int id;
    const char* amount;
    const char* level;
    const char* tag;
};

// Zeros and negative zeros among their neighbours, out of order.
const LedgerRecord kLedger[] = {
    {1, "00000", "+000", "pz"},  {2, "0000p", "-000", "nz"},  {3, "00001", "+001", "p1"},
    {4, "0000q", "-001", "m1"},  {5, "00000", "-000", "pz2"}, {6, "0000p", "+000", "nz2"},
    {7, "00100", "+005", "one"},
};

struct NegativeZeroCase {
    const char* statement;
    std::vector<DBCVALUE> parameters;
    std::vector<Row> rows;
};

DBCVALUE Integer(int v) {
    DBCVALUE value{};
    value.type = DBC_VALUE_INTEGER;
    value.data.i = v;
    return value;
}

class NegativeZero : public SqlOnTempFiles, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = GetParam().type;
        Table(
            "CREATE TABLE LEDGER (ID INTEGER, AMOUNT DECIMAL(5,2), LEVEL DECIMAL(4,0), "
            "TAG CHAR(4), PRIMARY KEY (ID), DUPLICATE (AMOUNT), UNIQUE (LEVEL, ID))",
            {});
        PDSTABLE_S def = source_.Definition("LEDGER");
        ASSERT_NE(def, nullptr);
        DSColumnAt(def, 3)->nativetype = DS_NATIVE_DISPLAY_LEADING_SEPARATE;
        DBCHANDLE handle = DSOpenTableS(queue_, def, "Mode=Insert", DBC_NTS);
        ASSERT_NE(handle, nullptr) << Messages();
        for (const LedgerRecord& record : kLedger) {
            DSSetRowS(queue_, handle, 1, 0);
            const DBCVALUE id = Integer(record.id);
            ASSERT_EQ(DSPutDataS(queue_, handle, 1, &id, 1), 0) << Messages();
            Put(handle, 2, DBC_VALUE_BINARY, record.amount);
            Put(handle, 3, DBC_VALUE_BINARY, record.level);
            Put(handle, 4, DBC_VALUE_CHAR, record.tag);
            ASSERT_EQ(DSInsertS(queue_, handle), 0) << Messages();
        }
        DSCloseTableS(queue_, handle);
    }

    void Put(DBCHANDLE handle, int column, int type, const char* text) {
        DBCVALUE value{};
        value.type = type;
        value.data.binary.length = static_cast<DBCLEN>(std::string(text).size());
        value.data.binary.data = reinterpret_cast<KSBYTE_T*>(const_cast<char*>(text));
        ASSERT_EQ(DSPutDataS(queue_, handle, column, &value, 1), 0) << Messages() << text;
    }

    void Check(const std::vector<NegativeZeroCase>& cases) {
        for (const NegativeZeroCase& c : cases) {
            EXPECT_THAT(Rows(c.statement, c.parameters), UnorderedElementsAreArray(c.rows))
                << c.statement;
        }
    }
};

TEST_P(NegativeZero, EqualZeroFindsNegativeZerosByKey) {
    const std::vector<Row> zeros = {{"pz"}, {"nz"}, {"pz2"}, {"nz2"}};
    Check({
        // The negative zeros read as 0.
        {"SELECT AMOUNT, LEVEL FROM LEDGER WHERE ID = 2", {}, {{"0", "0"}}},
        {"SELECT TAG FROM LEDGER WHERE AMOUNT = 0", {}, zeros},
        {"SELECT TAG FROM LEDGER WHERE AMOUNT = ?", {Integer(0)}, zeros},
        {"SELECT COUNT(*) FROM LEDGER WHERE AMOUNT = 0", {}, {{"4"}}},
        {"SELECT TAG FROM LEDGER WHERE AMOUNT IN (0.01, 0)",
         {},
         {{"pz"}, {"nz"}, {"pz2"}, {"nz2"}, {"p1"}}},
        {"SELECT TAG FROM LEDGER WHERE AMOUNT = -0.01", {}, {{"m1"}}},
        {"SELECT TAG FROM LEDGER WHERE AMOUNT = 1", {}, {{"one"}}},
        {"SELECT TAG FROM LEDGER WHERE LEVEL = 0", {}, zeros},
        {"SELECT TAG FROM LEDGER WHERE LEVEL IN (-1, 0)",
         {},
         {{"pz"}, {"nz"}, {"pz2"}, {"nz2"}, {"m1"}}},
        // Both parts of a unique key given, the first a zero either way.
        {"SELECT TAG FROM LEDGER WHERE LEVEL = 0 AND ID = 2", {}, {{"nz"}}},
        {"SELECT TAG FROM LEDGER WHERE LEVEL = 0 AND ID IN (1, 5, 7)", {}, {{"pz"}, {"pz2"}}},
        // A zero another table's row gives.
        {"SELECT L.TAG FROM LEDGER M, LEDGER L WHERE M.ID = 7 AND L.AMOUNT = M.AMOUNT - 1",
         {},
         zeros},
        {"SELECT TAG FROM LEDGER WHERE AMOUNT IN (SELECT M.LEVEL FROM LEDGER M WHERE M.ID = 2)",
         {},
         zeros},
    });
}

TEST_P(NegativeZero, UpdateAndDeleteReachNegativeZeros) {
    Check({
        {"UPDATE LEDGER SET TAG = 'u' WHERE AMOUNT = 0", {}, {{"4"}}},
        {"SELECT ID FROM LEDGER WHERE TAG = 'u'", {}, {{"1"}, {"2"}, {"5"}, {"6"}}},
        {"DELETE FROM LEDGER WHERE LEVEL = 0", {}, {{"4"}}},
        {"SELECT TAG FROM LEDGER", {}, {{"p1"}, {"m1"}, {"one"}}},
    });
}

INSTANTIATE_TEST_SUITE_P(Files, NegativeZero, ::testing::ValuesIn(AvailableKinds()),
                         [](const auto& param_info) { return KindName(param_info.param); });

}  // namespace
}  // namespace ks::test::negativezero
