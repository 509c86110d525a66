// Table definitions through the system tables and back, on every local file
// type and layout: columns, keys (also a component without a column), table
// flags, constraints with generated names, the derived columns of
// SYSINDEXES; a write that fails half way leaves no rows.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/tables/dsnullfield.h"
#include "lib/dbc/strings/dbcstring.h"
#include "tests/catalog/catalog_fixture.h"

namespace {

using ks::test::Catalog;
using ks::test::CatalogCase;
using ks::test::Dump;
using ks::test::Messages;
using ks::test::ScopedQueue;
using ks::test::SqlTable;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Has columns of several types and two keys of different shape. CUSTOMER and ORDERED do not lie
// next to each other, as AMOUNT is between them, so the second key needs two components. ORDERNO
// is the one column declared NOT NULL.
constexpr const char* kOrders =
    "CREATE TABLE ORDERS (ORDERNO INTEGER NOT NULL, CUSTOMER CHAR(20), AMOUNT DECIMAL(9,2),"
    " ORDERED DATE, PIECES SMALLINT, FLAG TINYINT, NOTE VARCHAR(30),"
    " PRIMARY KEY (ORDERNO), DUPLICATE (CUSTOMER, ORDERED))";

// Tells where the tests add constraints and which length of column name is too long.
bool IsVersion5(const CatalogCase& c) {
    return std::string(c.layout) == "Version5";
}

// The dump without the attributes, which the load rebuilds from the file
// information.
std::string Shape(const DSTABLE_S* table) {
    // Cuts from " attrs=" to the end of the first line: "ORDERS type=8 rows=1234 attrs=..."
    // becomes "ORDERS type=8 rows=1234", followed by the lines below it unchanged. The table needs
    // at least one column or key, because without a line break there is no position to go on from.
    std::string dump = Dump(table);
    const std::size_t line = dump.find('\n');
    return dump.substr(0, dump.find(" attrs=")) + dump.substr(line);
}

// The copy is allocated on the table's heap, so it belongs to the definition and the tests do not
// free it themselves.
char* Text(PDSTABLE_S table, const char* text) {
    return DBCStrAllocS(nullptr, table->heap, text, DBC_NTS);
}

// Keeps the order of the names by adding at the tail, which matters for the columns of a key.
// Called with no names it gives an empty list, which AddConstraints fills with constraints instead
// of texts.
KSLIST Names(PDSTABLE_S table, std::initializer_list<const char*> names) {
    KSLIST list = ks_lscreate(table->heap);
    for (const char* name : names) {
        ks_lsinsert(list, KS_LS_TAIL, Text(table, name));
    }
    return list;
}

// An unnamed primary key, a named unique key, a foreign key and an unnamed
// check clause.
void AddConstraints(DBCHANDLE queue, PDSTABLE_S table) {
    // Works on the definition in memory alone, so it has to be called before the definition is
    // written to the catalog. It replaces the constraint lists the definition had, and the column
    // names used are those of kOrders.
    auto* primary = DSAllocUniqueConstraintS(queue, table->heap);
    // The constraint's name is left unset on purpose: writing the definition has to make one up,
    // starting with PK_. The check clause below is left without a name for the same reason and
    // gets one starting with C_.
    primary->primary_key = 1;
    primary->column_list = Names(table, {"ORDERNO"});
    auto* unique = DSAllocUniqueConstraintS(queue, table->heap);
    unique->constraint_name = Text(table, "U_CUSTOMER_DATE");
    unique->column_list = Names(table, {"CUSTOMER", "ORDERED"});
    table->unique_constraint_list = Names(table, {});
    ks_lsinsert(table->unique_constraint_list, KS_LS_TAIL, primary);
    ks_lsinsert(table->unique_constraint_list, KS_LS_TAIL, unique);
    auto* foreign = DSAllocReferentialConstraintS(queue, table->heap);
    foreign->constraint_name = Text(table, "FK_CUSTOMER");
    foreign->referencing_column_list = Names(table, {"CUSTOMER"});
    foreign->unique_constraint_schema = Text(table, "");
    foreign->unique_constraint_name = Text(table, "PK_CUSTOMERS");
    foreign->match_option = Text(table, "SIMPLE");
    foreign->update_rule = Text(table, "CASCADE");
    foreign->delete_rule = Text(table, "NO ACTION");
    table->referential_constraint_list = Names(table, {});
    ks_lsinsert(table->referential_constraint_list, KS_LS_TAIL, foreign);
    auto* check = DSAllocCheckConstraintS(queue, table->heap);
    check->check_clause = Text(table, "AMOUNT > 0");
    table->check_constraint_list = Names(table, {});
    ks_lsinsert(table->check_constraint_list, KS_LS_TAIL, check);
}

// Gives each test a fresh catalog of its own, created and opened for the file type and layout of
// the case.
class Definitions : public ::testing::TestWithParam<CatalogCase> {
  protected:
    void SetUp() override {
        // Comes before the catalog is made, so a kind that is not usable here skips the test
        // instead of failing at Create.
        if (!ks::test::CatalogsAvailable(GetParam().kind)) {
            GTEST_SKIP() << ks::test::kNoMicroFocusCatalogs;
        }
        catalog = std::make_unique<Catalog>(queue, GetParam().kind, GetParam().layout);
        ASSERT_EQ(catalog->Create(), DBC_SUCCESS) << ::testing::PrintToString(Messages(queue));
        ASSERT_NE(catalog->Open(), nullptr) << ::testing::PrintToString(Messages(queue));
    }
    // The caller owns the definition returned and frees it with DSFreeTableS. The table's options
    // are written into the buffer if one is given, and size includes the terminating zero.
    PDSTABLE_S Load(const char* name, char* options = nullptr, DBCLEN size = 0) {
        return DSLoadTableDefinitionLocalS(queue, catalog->handle(), nullptr, 0, name, DBC_NTS,
                                           options, size);
    }
    std::vector<std::string> Rows(const char* table, const std::vector<std::string>& columns) {
        return ks::test::SystemRows(queue, catalog->handle(), table, columns);
    }

    // Declared before catalog, so that it is destroyed after it: the catalog's destructor still
    // closes and drops through this queue.
    ScopedQueue queue;
    std::unique_ptr<Catalog> catalog;
};

TEST_P(Definitions, SurviveTheRoundTripThroughTheSystemTables) {
    SqlTable orders(queue, kOrders, GetParam().kind.type);
    ASSERT_NE(orders.get(), nullptr);
    // A count set by hand, so that the comparison of the shapes also shows whether the number of
    // rows is stored and loaded.
    orders->rows = 1234;
    // The constraints are added for Version5 alone; with the other layouts the definition is
    // written as parsed.
    if (IsVersion5(GetParam())) {
        AddConstraints(queue, orders.get());
    }
    // The options hold one value of Yes, one of No and one that is neither, to see which of them
    // come back below.
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), orders.get(),
                                            "ReadOnly=Yes;AsciiSign7=No;Ebcdic=Maybe", DBC_NTS),
              DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));

    char options[200] = "";
    PDSTABLE_S loaded = Load("ORDERS", options, sizeof options);
    ASSERT_NE(loaded, nullptr) << ::testing::PrintToString(Messages(queue));
    // The numbers declared nullable come back without NULLs: their fields
    // hold none, and their NULL is stored as the empty value.
    for (const char* name : {"AMOUNT", "PIECES", "FLAG"}) {
        const DSCOLUMN_S* column = DSGetColumnByNameS(queue, loaded, name, DBC_NTS);
        ASSERT_NE(column, nullptr) << name;
        EXPECT_EQ(column->nullable, 0) << name;
        EXPECT_EQ(column->emptyfornull, 1) << name;
    }
    for (const char* name : {"ORDERNO", "CUSTOMER", "ORDERED", "NOTE"}) {
        EXPECT_EQ(DSGetColumnByNameS(queue, loaded, name, DBC_NTS)->emptyfornull, 0) << name;
    }
    // Brings the original to the state the load produces. Without it the shapes would differ in
    // the null= part of AMOUNT, PIECES and FLAG.
    DSMarkEmptyForNullColumns(*orders.get());
    EXPECT_EQ(Shape(loaded), Shape(orders.get()));
    // Only the option set to Yes comes back; No and Maybe leave nothing behind. TableType was not
    // given and is added by the load.
    EXPECT_STREQ(options, "ReadOnly=Yes;TableType=Table");
    EXPECT_STREQ(loaded->filename, orders->filename);
    // The attributes are left out of Shape, so these two lines check them by the parts that a
    // table with keys needs.
    EXPECT_THAT(loaded->attributes, HasSubstr("Organization=Indexed"));
    EXPECT_THAT(loaded->attributes, HasSubstr("Keys={"));
    if (IsVersion5(GetParam())) {
        // The generated names are kept in the definition written.
        EXPECT_THAT(Dump(orders.get()), HasSubstr("\nprimary -.PK_"));
        EXPECT_THAT(Dump(orders.get()), HasSubstr("\ncheck -.C_"));
    }
    DSFreeTableS(queue, loaded);
    EXPECT_THAT(Rows("SYSTABLES", {"TABLE_NAME", "FLAGS"}), ::testing::Contains("ORDERS|x8"));
    EXPECT_THAT(Messages(queue), IsEmpty());

    EXPECT_EQ(DSDropTableDefinitionLocalS(queue, catalog->handle(), nullptr, 0, "ORDERS", DBC_NTS),
              DBC_SUCCESS);
    // A dropped table is reported as no data, not as an error. The message that goes with it is
    // freed before the queue is checked at the end.
    EXPECT_EQ(Load("ORDERS"), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_NO_DATA);
    DBCFreeMsgsS(queue);
    for (const char* table :
         {"SYSCOLUMNS", "SYSINDEXES", "SYSTABLECONSTRAINTS", "SYSKEYCOLUMNUSAGE",
          "SYSREFERENTIALCONSTRAINTS", "SYSCHECKCONSTRAINTS"}) {
        // Two checks on the same rows, since a table may lack one of the two columns: the first
        // finds leftovers by the table's name, the second by the constraints' names, as
        // U_CUSTOMER_DATE, FK_CUSTOMER and PK_CUSTOMERS all contain "_CUSTOMER".
        for (const std::string& row : Rows(table, {"TABLE_NAME", "CONSTRAINT_NAME"})) {
            EXPECT_FALSE(row.starts_with("ORDERS|")) << table << ": " << row;
            EXPECT_THAT(row, ::testing::Not(HasSubstr("_CUSTOMER"))) << table;
        }
    }
    EXPECT_THAT(Messages(queue), IsEmpty());
}

TEST_P(Definitions, AKeyComponentWithoutAColumnAndATableWithoutKeys) {
    // Column A covers the bytes 0 to 3 and B the bytes 8 and 9, so the key's second component, the
    // bytes 4 to 7, belongs to no column. Its offset and length have to survive without a column
    // name to find them by.
    ks::test::TableDef filler(queue, {{"A", 0, 4}, {"B", 8, 2}},
                              "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=10;"
                              "Keys={{Unique=Yes;Components={{Offset=0;Length=4},{Offset=4;"
                              "Length=4}}}}",
                              "FILLER", GetParam().kind.type);
    ks::test::TableDef plain(queue, {{"A", 0, 4}}, "Organization=Sequential;MaxRecLen=4", "PLAIN",
                             GetParam().kind.type);
    for (PDSTABLE_S table : {filler.get(), plain.get()}) {
        ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), table, nullptr, 0),
                  DBC_SUCCESS)
            << ::testing::PrintToString(Messages(queue));
        PDSTABLE_S loaded = Load(table->name);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Shape(loaded), Shape(table));
        DSFreeTableS(queue, loaded);
    }
    // Nothing follows the last colon, which shows that the component came from the file's keys and
    // was not tied to a neighbouring column.
    EXPECT_THAT(Shape(filler.get()), ::testing::EndsWith("\nkey IDX0 U 0+4:A 4+4:"));
    std::vector<std::string> plain_rows;
    for (const std::string& row : Rows("SYSINDEXES", {"TABLE_NAME", "INDEX_OF_REFERENCE"})) {
        if (row.starts_with("PLAIN|")) {
            plain_rows.push_back(row);
        }
    }
    // A table without keys still has a single row in SYSINDEXES, with reference 0. Code that
    // counts the rows there does not get the number of keys.
    EXPECT_THAT(plain_rows, ElementsAre("PLAIN|0"));
    EXPECT_THAT(Messages(queue), IsEmpty());
}

TEST_P(Definitions, SysindexesLoadsWithItsDerivedColumns) {
    SqlTable orders(queue, kOrders, GetParam().kind.type);
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), orders.get(), nullptr, 0),
              DBC_SUCCESS);
    // This is the definition of the system table as its file has it, to be held against the one
    // that a load from the catalog gives. Both are freed by the test.
    PDSTABLE_S stored = DSGetSysTableDefinitionLocalS(queue, catalog->Attributes().c_str(), DBC_NTS,
                                                      "SYSINDEXES", DBC_NTS);
    PDSTABLE_S loaded = Load("SYSINDEXES");
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(stored, nullptr);
    // The load adds two columns that the file does not store. An ASSERT, as the positions worked
    // out below start from the last stored column.
    ASSERT_EQ(loaded->columns, stored->columns + 2);
    const DSCOLUMN_S* last = DSColumnAt(stored, stored->columns);
    // The derived columns follow directly after the stored record: if the last stored column ended
    // at 100, ORDINAL_POSITION would be 100+2 and PRIMARY_KEY 102+1. The key lines are taken from
    // the loaded dump itself, so this comparison does not check them.
    EXPECT_EQ(Dump(loaded).substr(Dump(loaded).find("\nORDINAL_POSITION")),
              "\nORDINAL_POSITION " + std::to_string(last->offset + last->length) +
                  "+2 sql=5(5,0) native=13/0 null=2 ind=0\nPRIMARY_KEY " +
                  std::to_string(last->offset + last->length + 2) +
                  "+1 sql=-6(3,0) native=13/0 null=2 ind=0" +
                  Dump(loaded).substr(Dump(loaded).find("\nkey ")));
    DSFreeTableS(queue, loaded);
    DSFreeTableS(queue, stored);
    std::vector<std::string> rows;
    for (const std::string& row : Rows("SYSINDEXES", {"TABLE_NAME", "INDEX_NAME", "COLUMN_NAME",
                                                      "ORDINAL_POSITION", "PRIMARY_KEY"})) {
        if (row.starts_with("ORDERS|")) {
            rows.push_back(row);
        }
    }
    // The first row stands for the table itself and has no index or column. ORDINAL_POSITION
    // counts the columns within one key from 1, so ORDERED is 2 in IDX1, and PRIMARY_KEY is 1 for
    // the primary key's row alone.
    EXPECT_THAT(rows, ElementsAre("ORDERS|NULL|NULL|0|0", "ORDERS|IDX0|ORDERNO|1|1",
                                  "ORDERS|IDX1|CUSTOMER|1|0", "ORDERS|IDX1|ORDERED|2|0"));
    EXPECT_THAT(Messages(queue), IsEmpty());
}

TEST_P(Definitions, AWriteThatFailsHalfWayLeavesNoRows) {
    auto count = [&](const char* table) { return Rows(table, {"TABLE_NAME"}).size(); };
    // The counts are compared with those from before the write, so the test does not depend on the
    // rows a new catalog already has.
    const std::size_t tables = count("SYSTABLES");
    const std::size_t columns = count("SYSCOLUMNS");
    const std::size_t indexes = count("SYSINDEXES");
    // The SYSTABLES row goes in; the second column's name does not fit
    // SYSCOLUMNS (CHAR(32), VARCHAR(128)).
    const std::string name(IsVersion5(GetParam()) ? 129 : 33, 'N');
    SqlTable bad(queue, "CREATE TABLE BAD (A INTEGER, " + name + " CHAR(2), PRIMARY KEY (A))",
                 GetParam().kind.type);
    ASSERT_NE(bad.get(), nullptr);
    EXPECT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), bad.get(), nullptr, 0),
              DBC_ERROR);
    // One message and no more: taking back the rows already written must not add messages of its
    // own. 22001 is the SQLSTATE for a text too long for its column.
    EXPECT_THAT(Messages(queue), ElementsAre(HasSubstr("22001")));
    EXPECT_EQ(Load("BAD"), nullptr);
    DBCFreeMsgsS(queue);
    // Compared in the three tables, since the failure comes when SYSTABLES and the first column's
    // row have already been written.
    EXPECT_EQ(count("SYSTABLES"), tables);
    EXPECT_EQ(count("SYSCOLUMNS"), columns);
    EXPECT_EQ(count("SYSINDEXES"), indexes);

    // A second definition of a table leaves the first as it was.
    SqlTable first(queue, kOrders, GetParam().kind.type);
    // Has eight columns against seven in the first and no keys, so rows of it that stayed behind,
    // or rows of the first removed while taking it back, would change the shape loaded below.
    SqlTable second(queue,
                    "CREATE TABLE ORDERS (X CHAR(1), Y CHAR(1), Z CHAR(1), W CHAR(1),"
                    " V CHAR(1), U CHAR(1), T CHAR(1), S CHAR(1))",
                    GetParam().kind.type);
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), first.get(), nullptr, 0),
              DBC_SUCCESS);
    EXPECT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), second.get(), nullptr, 0),
              DBC_ERROR);
    DBCFreeMsgsS(queue);
    PDSTABLE_S loaded = Load("ORDERS");
    ASSERT_NE(loaded, nullptr);
    DSMarkEmptyForNullColumns(*first.get());
    EXPECT_EQ(Shape(loaded), Shape(first.get()));
    DSFreeTableS(queue, loaded);
    EXPECT_THAT(Messages(queue), IsEmpty());
}

// A definition loaded again, once the system tables have been left alone
// for a while, is the one the catalog kept: the same in every part, with its
// constraints and table options, cut the same way for a small buffer.
TEST_P(Definitions, AKeptDefinitionIsTheOneRead) {
    SqlTable orders(queue, kOrders, GetParam().kind.type);
    ASSERT_NE(orders.get(), nullptr);
    if (IsVersion5(GetParam())) {
        AddConstraints(queue, orders.get());
    }
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), orders.get(), "ReadOnly=Yes",
                                            DBC_NTS),
              DBC_SUCCESS);
    // Sets the files' times back instead of waiting, so that the system tables look as if they had
    // been left alone for an hour. Without this the files would have been written a moment ago.
    const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : std::filesystem::directory_iterator(catalog->qualifier())) {
        std::filesystem::last_write_time(entry.path(), hour_ago);
    }
    // A reference to the definitions held by the open catalog, so its size below is the current
    // one after each load.
    const auto& kept = static_cast<PCATALOGDATA>(catalog->handle())->definitions;
    std::string dumps[2];
    std::string options[2];
    // The first pass reads the system tables and the second finds the definition kept. The size is
    // 1 after both, so the second load adds no further entry.
    for (int load = 0; load < 2; ++load) {
        char text[200] = "";
        PDSTABLE_S loaded = Load("ORDERS", text, sizeof text);
        ASSERT_NE(loaded, nullptr) << ::testing::PrintToString(Messages(queue));
        EXPECT_EQ(kept.size(), 1u);
        // Taken before the loaded copy is changed below. If the copy shared its columns with the
        // kept definition, the length 99 from the first pass would appear in the second dump.
        dumps[load] = Dump(loaded);
        options[load] = text;
        // A caller may change its copy without changing what is kept.
        DSColumnAt(loaded, 1)->length = 99;
        DSFreeTableS(queue, loaded);
    }
    EXPECT_EQ(dumps[1], dumps[0]);
    EXPECT_EQ(options[1], options[0]);
    if (IsVersion5(GetParam())) {
        EXPECT_THAT(dumps[1], HasSubstr("\nprimary -.PK_"));
        EXPECT_THAT(dumps[1], HasSubstr("\nforeign -.FK_CUSTOMER (CUSTOMER)"));
        EXPECT_THAT(dumps[1], HasSubstr("\ncheck -.C_"));
    }
    EXPECT_THAT(Messages(queue), IsEmpty());
    // Room for 4 characters and the terminating zero, so "ReadOnly=Yes..." is cut to "Read". The
    // definition is returned all the same, with 01004, the SQLSTATE for truncated data, as a
    // warning.
    char small[5] = "";
    PDSTABLE_S cut = Load("ORDERS", small, sizeof small);
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(small, options[0].substr(0, 4).c_str());
    EXPECT_THAT(Messages(queue), ElementsAre(HasSubstr("01004")));
    DSFreeTableS(queue, cut);
}

// The number in each kind selects the file type, while its label only names the test. Micro Focus
// runs with Version3 and Version5, the other two with the three layouts.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Definitions,
    ::testing::Values(CatalogCase{{"Temp", 11}, "Version3"}, CatalogCase{{"Temp", 11}, "Version4"},
                      CatalogCase{{"Temp", 11}, "Version5"}, CatalogCase{{"DISAM", 8}, "Version3"},
                      CatalogCase{{"DISAM", 8}, "Version4"}, CatalogCase{{"DISAM", 8}, "Version5"},
                      CatalogCase{{"MicroFocus", 1}, "Version3"},
                      CatalogCase{{"MicroFocus", 1}, "Version5"}),
    ks::test::CatalogCaseName());

}  // namespace

namespace {

// Foresees the name the catalog would make up next, gives it to another table's key, and then
// writes an unnamed key. The catalog has to notice the clash and move on to a further name.
TEST(GeneratedNames, AnUnnamedKeyWhoseNameIsTakenGetsTheNextOne) {
    ScopedQueue queue;
    Catalog catalog(queue, {"Temp", 11}, "Version5");
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS);
    ASSERT_NE(catalog.Open(), nullptr);
    // The name the next unnamed primary key would get, taken by another table.
    const std::string drawn =
        ks::catalog::CreateUniqueName(*static_cast<const CATALOGDATA*>(catalog.handle()), "PK_");
    char next[64];
    // The last 8 characters of a generated name are a hexadecimal number that goes up by one with
    // each name. Drawing a name above used one number, so the next is that plus 1: an ending of
    // 0000000F gives 00000010, with the part in front unchanged.
    std::snprintf(next, sizeof next, "%s%.8lX", drawn.substr(0, drawn.size() - 8).c_str(),
                  std::stoul(drawn.substr(drawn.size() - 8), nullptr, 16) + 1);
    SqlTable other(queue, "CREATE TABLE OTHER (A INTEGER, PRIMARY KEY (A))", 11);
    auto* taken = DSAllocUniqueConstraintS(queue, other->heap);
    taken->primary_key = 1;
    taken->constraint_name = Text(other.get(), next);
    other->unique_constraint_list = Names(other.get(), {});
    ks_lsinsert(other->unique_constraint_list, KS_LS_TAIL, taken);
    // Set after the constraint was put in the list, which works because the list holds a pointer
    // to it; what counts is the state when the definition is written.
    taken->column_list = Names(other.get(), {"A"});
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog.handle(), other.get(), nullptr, 0),
              DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));

    SqlTable orders(queue, kOrders, 11);
    AddConstraints(queue, orders.get());
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog.handle(), orders.get(), nullptr, 0),
              DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));
    // The generated name is read from the definition that was written, since the call puts it
    // there.
    auto* primary = static_cast<DS_UNIQUE_CONSTRAINT_S*>(
        ks_lssetpos(orders->unique_constraint_list, KS_LS_FIRST, nullptr));
    EXPECT_THAT(primary->constraint_name, ::testing::StartsWith("PK_"));
    EXPECT_STRNE(primary->constraint_name, next);
    PDSTABLE_S loaded = DSLoadTableDefinitionLocalS(queue, catalog.handle(), nullptr, 0, "ORDERS",
                                                    DBC_NTS, nullptr, 0);
    ASSERT_NE(loaded, nullptr);
    // Compares from the first constraint on. The columns in front differ, as the loaded definition
    // has the nullable numbers marked and the original was not adjusted here.
    EXPECT_EQ(Dump(loaded).substr(Dump(loaded).find("\nprimary")),
              Dump(orders.get()).substr(Dump(orders.get()).find("\nprimary")));
    DSFreeTableS(queue, loaded);
    EXPECT_THAT(Messages(queue), IsEmpty());
}

std::vector<std::string> Rows(DBCHANDLE queue, const Catalog& catalog, const std::string& table) {
    std::vector<std::string> rows;
    for (const std::string& row : ks::test::SystemRows(queue, catalog.handle(), "SYSCOLUMNS",
                                                       {"TABLE_NAME", "COLUMN_NAME", "FLAGS"})) {
        // The bar belongs to the prefix, so that the table N does not also match tables whose
        // names merely start with N. It is cut off with the name: "N|OWN|x64" becomes "OWN|x64".
        if (row.starts_with(table + "|")) {
            rows.push_back(row.substr(table.size() + 1));
        }
    }
    return rows;
}

TEST(ColumnNullability, FollowsTheCatalogUnlessTheColumnHasItsOwn) {
    ScopedQueue queue;
    Catalog catalog(queue, {"Temp", 11}, "Version3");
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS);
    ASSERT_NE(catalog.Open(), nullptr);
    ks::test::TableDef table(queue, {{"OWN", 0, 2}, {"DEFAULT", 2, 2}},
                             "Organization=Sequential;MaxRecLen=4", "N", 11);
    // Marks the second column as having no setting of its own, so that its nullability is left to
    // the catalog's attribute at load time.
    DSColumnAt(table.get(), 2)->nulldefault = 1;
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog.handle(), table.get(), nullptr, 0),
              DBC_SUCCESS);
    // The definition is written once and loaded under three settings. DEFAULT changes with them, 0
    // for NoNulls, 1 for Nulls and 2 without the attribute, while OWN stays at 1.
    for (auto [attribute, nullable] :
         {std::pair{";Nullable=NoNulls", 0}, std::pair{";Nullable=Nulls", 1}, std::pair{"", 2}}) {
        // Opening again closes the handle before it, and with it go the definitions that handle
        // kept, so each load is made under the new attribute.
        ASSERT_NE(catalog.Open(attribute), nullptr);
        PDSTABLE_S loaded = DSLoadTableDefinitionLocalS(queue, catalog.handle(), nullptr, 0, "N",
                                                        DBC_NTS, nullptr, 0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(DSColumnAt(loaded, 1)->nullable, 1) << attribute;
        EXPECT_EQ(DSColumnAt(loaded, 2)->nullable, nullable) << attribute;
        DSFreeTableS(queue, loaded);
    }
    // The difference is stored in the FLAGS of the columns' rows, not in a nullability worked out
    // when the table was created; loading under other settings has not changed them.
    EXPECT_THAT(Rows(queue, catalog, "N"), ElementsAre("OWN|x64", "DEFAULT|x0"));
    EXPECT_THAT(Messages(queue), IsEmpty());
}

}  // namespace
