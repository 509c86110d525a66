// From a COBOL source to the scripts and record-definition files of its
// tables: import, built-in or target type names, table definitions, the
// CREATE TABLE, DROP TABLE and [Fields] text; the scripts run on the
// target, and every record-definition file reads back through the file
// handler's own reader with exactly the table's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/library/tlmgen.h"
#include "generator/schema/defgen/defgen.h"
#include "generator/repository/lookup.h"
#include "lib/odbc/dbmskind.h"
#include "lib/remote/filestream.h"
#include "runtime/filehandler/tables/recorddef.h"
#include "generator/library/workstore.h"
#include "tests/import/generation_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::import::FixturePath;
using ks::test::import::GenerationTest;
using ks::test::repostore::QueueText;
using Lines = std::vector<std::string>;

// The columns of the fields the file handler's own reader takes from a
// record-definition file of the scratch directory; none when it fails.
Lines ColumnsReadBack(const ks::os::ScopedTempDirectory& scratch, const std::string& name) {
    const auto fields = ks::fh::ReadRecordFields(scratch.File(name), 0);
    Lines read;
    for (const ks::fh::FHFIELD& field : fields.value_or(std::vector<ks::fh::FHFIELD>{})) {
        read.push_back(field.column);
    }
    return read;
}

TEST_P(GenerationTest, BuiltInTypesGiveTheGoldenFiles) {
    Import(FixturePath("cust.cbl"));
    ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "CUST_REC"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Written(DefGenWriteCreateTable, "CUST_REC"),
              ks::test::ReadFileBytes(FixturePath("cust.create.sql")));
    EXPECT_EQ(Written(DefGenWriteDropTable, "CUST_REC"),
              ks::test::ReadFileBytes(FixturePath("cust.drop.sql")));
    EXPECT_EQ(Written(DefGenWriteRecordDefinition, "CUST_REC"),
              ks::test::ReadFileBytes(FixturePath("cust.rdf")));

    // The file handler reads every field back, and they are the columns.
    Written(DefGenWriteRecordDefinition, "CUST_REC");
    EXPECT_EQ(ColumnsReadBack(scratch_, "CUST_REC.out"), StoredColumns("CUST_REC"));

    // Built again, the definition is replaced, not added to.
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "CUST_REC"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Written(DefGenWriteCreateTable, "CUST_REC"),
              ks::test::ReadFileBytes(FixturePath("cust.create.sql")));
}

using ks::test::import::Writer;

TEST_P(GenerationTest, TableWithoutFileDescriptionIsAnErrorAndWritesNothingNew) {
    Import(FixturePath("cust.cbl"));
    ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "NO_SUCH"), DBC_ERROR);
    EXPECT_NE(QueueText(queue_).find("no file description stands for the table NO_SUCH"),
              std::string::npos);
    // A schema the file description does not have finds nothing either.
    EXPECT_EQ(DefGenBuildTableDefinition(queue_, repository_, "SALES", "CUST_REC"), DBC_ERROR);
    DBCFreeMsgsS(queue_);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMNS\""), "0");
    // Nor do the writers write a table without columns: no CREATE TABLE
    // that runs nowhere, no record-definition file without fields.
    for (const Writer writer : {DefGenWriteCreateTable, DefGenWriteRecordDefinition}) {
        EXPECT_EQ(Written(writer, "NO_SUCH", "", DBC_ERROR), "");
        EXPECT_NE(QueueText(queue_).find("the table NO_SUCH has no columns in the repository"),
                  std::string::npos);
    }
}

// The schema a table is built and written under follows the file
// description's schema usage, as the effective schema name says, on every
// store: a stale schema name under "NONE" and a default schema under
// "DEFAULT" still find the description, and the scripts and record
// definition are whole.
TEST_P(GenerationTest, SchemaUsageDecidesUnderWhichSchemaTheTableIsFound) {
    Import(FixturePath("cust.cbl"));
    ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    struct Case {
        const char* usage;
        const char* stored_schema;
        const char* default_schema;  // null: no DefaultSchemaName
        const char* schema;          // the effective one
        const char* other;           // a schema that finds nothing
    };
    const Case cases[] = {
        {"NONE", "", nullptr, "", "shop"},
        {"NONE", "OLD", "shop", "", "OLD"},
        {"DEFAULT", "", "shop", "shop", ""},
        {"DEFAULT", "OLD", "shop", "shop", "OLD"},
        {"DEFAULT", "OLD", nullptr, "", "OLD"},
        {"", "sales", "shop", "sales", "shop"},
    };
    const std::string rdf = ks::test::ReadFileBytes(FixturePath("cust.rdf"));
    const std::string create = ks::test::ReadFileBytes(FixturePath("cust.create.sql"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.usage) + "/" + c.stored_schema + "/" +
                     (c.default_schema != nullptr ? c.default_schema : "(none)"));
        ASSERT_EQ(Query(std::string("UPDATE \"TLM_FILES\" SET \"SCHEMA_USAGE\" = '") + c.usage +
                        "', \"SCHEMA_NAME\" = '" + c.stored_schema + "'"),
                  "");
        Query("DELETE FROM \"TLM_ATTRIBUTES\" WHERE \"ATTRIBUTE\" = 'DefaultSchemaName'");
        if (c.default_schema != nullptr) {
            SetAttribute("DefaultSchemaName", c.default_schema);
        }
        EXPECT_EQ(DefGenBuildTableDefinition(queue_, repository_, c.other, "CUST_REC"), DBC_ERROR);
        DBCFreeMsgsS(queue_);
        ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, c.schema, "CUST_REC"),
                  DBC_SUCCESS)
            << QueueText(queue_);
        EXPECT_EQ(Written(DefGenWriteRecordDefinition, "CUST_REC", c.schema), rdf);
        // The table and its indexes under the effective schema.
        std::string expected = create;
        const std::string plain = "\"CUST_REC\" (";
        const std::string qualified = "\"" + std::string(c.schema) + "\"." + plain;
        for (std::size_t at = expected.find(plain); *c.schema != '\0' && at != std::string::npos;
             at = expected.find(plain, at + qualified.size())) {
            expected.replace(at, plain.size(), qualified);
        }
        EXPECT_EQ(Written(DefGenWriteCreateTable, "CUST_REC", c.schema), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, GenerationTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

using ks::test::import::TargetGenerationTest;

TEST_P(TargetGenerationTest, ScriptsInTheTargetsTypesRunThere) {
    struct Expected {
        const char* store;
        const char* columns;
    };
    const Expected expected[] = {
        {"sqlite",
         "IT_ID integer; IT_NAME varchar(20); IT_NOTE text(300); IT_TINY tinyint; "
         "IT_SMALL smallint; IT_LEAD integer; IT_TRAIL integer; IT_BIG bigint; "
         "IT_PACKED double; IT_HUGE double; IT_NATIVE integer; IT_COMPX integer; "
         "IT_FLOAT double; IT_DOUBLE double; IT_CODES_1 varchar(2); IT_CODES_2 varchar(2); "
         "IT_DATA varchar(4)"},
        {"postgresql",
         "IT_ID int4; IT_NAME varchar; IT_NOTE text; IT_TINY int2; IT_SMALL int2; IT_LEAD int4; "
         "IT_TRAIL int4; IT_BIG int8; IT_PACKED numeric; IT_HUGE numeric; IT_NATIVE int4; "
         "IT_COMPX int4; IT_FLOAT float4; IT_DOUBLE float8; IT_CODES_1 varchar; "
         "IT_CODES_2 varchar; IT_DATA varchar"},
        {"mariadb",
         "IT_ID int(11); IT_NAME varchar(20); IT_NOTE mediumtext; IT_TINY tinyint(4); "
         "IT_SMALL smallint(6); IT_LEAD int(11); IT_TRAIL int(11); IT_BIG bigint(20); "
         "IT_PACKED decimal(9,2); IT_HUGE decimal(19,0); IT_NATIVE int(11); IT_COMPX int(11); "
         "IT_FLOAT double; IT_DOUBLE double; IT_CODES_1 varchar(2); IT_CODES_2 varchar(2); "
         "IT_DATA varchar(4)"},
    };
    SetAttribute("CopybookPaths", FixturePath(""));
    Import(FixturePath("itemsfd.cbl"));
    ASSERT_EQ(TLMGENSetDatabaseTarget(queue_, connection_.c_str(), DBC_NTS), DBC_SUCCESS)
        << QueueText(queue_);
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "ITEM_REC"), DBC_SUCCESS)
        << QueueText(queue_);
    const std::string create = Written(DefGenWriteCreateTable, "ITEM_REC");
    RunScript(create);
    for (const Expected& e : expected) {
        if (e.store == std::string(GetParam())) {
            EXPECT_EQ(CatalogColumns("ITEM_REC"), e.columns) << create;
        }
    }
    RunScript(Written(DefGenWriteDropTable, "ITEM_REC"));
    EXPECT_EQ(CatalogColumns("ITEM_REC"), "");
}

// The script of a target without identifier quotes names everything
// plainly, and one for a target that refuses a second index on a key
// constraint's columns (Oracle) leaves those CREATE INDEX statements out;
// both run on the target. The target's own name and quote are what its
// driver reports.
TEST_P(TargetGenerationTest, PlainNamesAndNoIndexesOverConstraintsWhereTheTargetAsks) {
    SetAttribute("CopybookPaths", FixturePath(""));
    Import(FixturePath("itemsfd.cbl"));
    ASSERT_EQ(TLMGENSetDatabaseTarget(queue_, connection_.c_str(), DBC_NTS), DBC_SUCCESS)
        << QueueText(queue_);
    KSCHAR_T quote[256] = {};
    KSCHAR_T dbms[256] = {};
    ASSERT_EQ(TLMDBGetAttributeValue(queue_, work_, "QuoteCharacter", quote, sizeof quote), 1);
    ASSERT_EQ(TLMDBGetAttributeValue(queue_, work_, "TargetDbmsName", dbms, sizeof dbms), 1);
    EXPECT_EQ(std::string(quote), GetParam() == std::string("mariadb") ? "`" : "\"");
    EXPECT_EQ(ks::odbc::KindOfDbms(dbms),
              GetParam() == std::string("sqlite")       ? ks::odbc::DbmsKind::kSqlite
              : GetParam() == std::string("postgresql") ? ks::odbc::DbmsKind::kPostgreSql
                                                        : ks::odbc::DbmsKind::kMySql)
        << dbms;
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "ITEM_REC"), DBC_SUCCESS)
        << QueueText(queue_);
    const std::string own = Written(DefGenWriteCreateTable, "ITEM_REC");
    EXPECT_NE(own.find("CREATE UNIQUE INDEX"), std::string::npos) << own;

    ASSERT_EQ(TLMDBSetAttributeValue(queue_, work_, "QuoteCharacter", " ", DBC_NTS), DBC_SUCCESS);
    ASSERT_EQ(TLMDBSetAttributeValue(queue_, work_, "TargetDbmsName", "Oracle", DBC_NTS),
              DBC_SUCCESS);
    const std::string plain = Written(DefGenWriteCreateTable, "ITEM_REC");
    EXPECT_EQ(plain.find_first_of("\"`"), std::string::npos) << plain;
    EXPECT_NE(plain.find(",\n  PRIMARY KEY (IT_ID)"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("CREATE UNIQUE INDEX"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\n\nCREATE INDEX "), std::string::npos) << plain;
    RunScript(plain);
    EXPECT_EQ(Query(GetParam() == std::string("postgresql")
                        ? "SELECT COUNT(*) FROM item_rec WHERE it_id = 1"
                        : "SELECT COUNT(*) FROM ITEM_REC WHERE IT_ID = 1"),
              "0");
    const std::string drop = Written(DefGenWriteDropTable, "ITEM_REC");
    EXPECT_EQ(drop, "\n\nDROP TABLE ITEM_REC;\n");
    RunScript(drop);
}

// A target that cannot be reached changes nothing and says why.
TEST_P(TargetGenerationTest, UnreachableTargetIsReported) {
    ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMGENSetDatabaseTarget(queue_, "DRIVER=No Such Driver;DATABASE=x", DBC_NTS),
              DBC_ERROR);
    EXPECT_NE(QueueText(queue_), "");
    Import(FixturePath("cust.cbl"));
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "CUST_REC"), DBC_SUCCESS);
    EXPECT_EQ(Written(DefGenWriteCreateTable, "CUST_REC"),
              ks::test::ReadFileBytes(FixturePath("cust.create.sql")));
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetGenerationTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const auto& param_info) { return std::string(param_info.param); });

// A column renamed in the editor to a name that is no identifier: the
// script quotes it with the quote doubled, the record-definition file,
// which could not read it back, refuses it and writes nothing.
TEST_P(GenerationTest, HostileColumnNamesAreQuotedOrRefused) {
    RenameColumn("CUST-NAME", "N\";Expression=1");
    ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "CUST_REC"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_NE(Written(DefGenWriteCreateTable, "CUST_REC").find("\"N\"\";Expression=1\""),
              std::string::npos);
    const std::string path = scratch_.File("refused.rdf");
    KSHANDLE stream = ks_stfile_s(nullptr, path.c_str(), "w");
    EXPECT_EQ(DefGenWriteRecordDefinition(queue_, repository_, stream, "", "CUST_REC"), DBC_ERROR);
    ks_stclose_s(stream);
    EXPECT_NE(QueueText(queue_).find("cannot be named in a record-definition file"),
              std::string::npos);
    EXPECT_EQ(ks::test::ReadFileBytes(path), "");
}


// The target's identifier quote: its own; none where it is a blank or
// nothing, as a target without quotes reports it; the double quote where
// none was set.
// A record-definition line is written whole or not at all: a column name
// that makes it longer than the reader's 253 characters is refused with the
// reason, never cut; one just within reads back whole with every field.
TEST_P(GenerationTest, RecordDefinitionLinesAreWholeOrRefused) {
    ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    struct Case {
        std::size_t length;  // of the column name; its line is 2 * length + 46
        bool written;
    };
    for (const Case& c : {Case{103, true}, Case{104, false}, Case{254, false}}) {
        SCOPED_TRACE(c.length);
        const std::string name = "C" + std::string(c.length - 2, 'N') + "X";
        RenameColumn("CUST-NAME", name);
        ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "CUST_REC"), DBC_SUCCESS)
            << QueueText(queue_);
        const std::string rdf = Written(DefGenWriteRecordDefinition, "CUST_REC", "",
                                        c.written ? DBC_SUCCESS : DBC_ERROR);
        const std::string messages = QueueText(queue_);
        DBCFreeMsgsS(queue_);
        if (!c.written) {
            EXPECT_NE(messages.find("is longer than 253 characters"), std::string::npos)
                << messages;
            EXPECT_EQ(rdf.find(name.substr(0, 40)), std::string::npos) << rdf;
            continue;
        }
        EXPECT_EQ(messages, "");
        const Lines read = ColumnsReadBack(scratch_, "CUST_REC.out");
        EXPECT_EQ(read, StoredColumns("CUST_REC"));
        EXPECT_EQ(read, Lines({"CUST_ID", name, "CUST_BAL"}));
    }
}

TEST_P(GenerationTest, NamesTakeTheTargetsQuote) {
    struct Case {
        const char* quote;  // null: the attribute not set
        const char* drop;
        const char* column_line;
    };
    const Case cases[] = {
        {"`", "\n\nDROP TABLE `CUST_REC`;\n", "  `CUST_ID`                                  INTEGER"},
        {" ", "\n\nDROP TABLE CUST_REC;\n", "  CUST_ID                                  INTEGER"},
        {"", "\n\nDROP TABLE CUST_REC;\n", "  CUST_ID                                  INTEGER"},
        {nullptr, "\n\nDROP TABLE \"CUST_REC\";\n",
         "  \"CUST_ID\"                                  INTEGER"},
    };
    Import(FixturePath("cust.cbl"));
    ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "CUST_REC"), DBC_SUCCESS)
        << QueueText(queue_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quote == nullptr ? "not set" : c.quote);
        if (c.quote != nullptr) {
            ASSERT_EQ(TLMDBSetAttributeValue(queue_, work_, "QuoteCharacter", c.quote, DBC_NTS),
                      DBC_SUCCESS)
                << QueueText(queue_);
        } else {
            ks::test::repostore::OdbcSession work(ks::library::kWorkDataSource);
            work.Run(R"(DELETE FROM "TLM_ATTRIBUTES" WHERE "ATTRIBUTE" = 'QuoteCharacter')");
            ASSERT_EQ(TLMDBGetAttributeValue(queue_, work_, "QuoteCharacter", nullptr, 0), 0);
        }
        EXPECT_EQ(Written(DefGenWriteDropTable, "CUST_REC"), c.drop);
        EXPECT_NE(Written(DefGenWriteCreateTable, "CUST_REC").find(c.column_line),
                  std::string::npos);
    }
}


// Fields of an alternative that is not selected are no columns; the work
// data source keeps them as the fields not generated.
TEST_P(GenerationTest, UnselectedAlternativesAreNoColumns) {
    Import(FixturePath("orders.cbl"));
    ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "ORDER_REC"), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(StoredColumns("ORDER_REC"),
              Lines({"ORD_ID", "ORD_CUSTOMER", "STATUS_CODE", "STATUS_CODE_HDR_B", "QTY_1",
                     "QTY_2", "AMOUNT", "PAY_DATA"}));
    ks::test::repostore::OdbcSession work(ks::library::kWorkDataSource);
    EXPECT_EQ(ks::test::repostore::RowsText(work.Run(
                  R"(SELECT "SEQUENCE" FROM "TLM_UNGENERATED_FIELDS" ORDER BY "SEQUENCE")")),
              "17; 18");
}

}  // namespace
