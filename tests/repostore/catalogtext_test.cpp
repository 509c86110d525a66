// The statement texts of catalog creation per database, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/repository/catalog/catalog_text.h"

namespace {

using ks::repository::CreateIndexTexts;
using ks::repository::CreateTableText;
using ks::repository::kTables;

// Finds a descriptor by its exact name in kTables, whose end is marked by an entry with a null
// name. An unknown name is recorded as a failure, and the first table is returned so that the
// caller still has a valid reference and the test can go on.
const TLMDB_TABLE_DESCRIPTOR_S& Table(const std::string& name) {
    for (const TLMDB_TABLE_DESCRIPTOR_S* table = kTables; table->name != nullptr; ++table) {
        if (name == table->name) {
            return *table;
        }
    }
    ADD_FAILURE() << "no table " << name;
    return kTables[0];
}

// What the drivers of the test databases report, and a remote connection
// (no type names) and Oracle beside them.
DBSINFO_S Info(const char* dbms, bool constraints, const char* integer, const char* varchar,
               const char* longvarchar, bool longvarchar_params) {
    // Fields that are not set below stay zero or null.
    DBSINFO_S info{};
    info.createtable = 1;
    info.tableconstraints = constraints ? 1 : 0;
    info.createindex = 1;
    // The structure has plain char pointers, so the constness of the literals is cast away. The
    // texts must not be written through these fields.
    info.integername = const_cast<char*>(integer);
    info.varcharname = const_cast<char*>(varchar);
    info.longvarcharname = const_cast<char*>(longvarchar);
    // Decides whether the long text type gets a length: with it SQLite's "text" becomes
    // "text(1024)", without it PostgreSQL's stays "text".
    info.longvarcharparams = longvarchar_params ? 1 : 0;
    info.dbmsname = const_cast<char*>(dbms);
    return info;
}

TEST(CatalogText, TablesAndIndexesPerDatabase) {
    // Takes constraints, so the key appears twice: as a clause of the table and as a unique index.
    const DBSINFO_S postgresql = Info("PostgreSQL", true, "int4", "varchar", "text", false);
    // Takes no constraints, so the unique index alone keeps the key.
    const DBSINFO_S sqlite = Info("SQLite", false, "integer", "varchar", "text", true);
    // Info sets createindex for Oracle too, so the missing indexes in its case below follow from
    // the database name, not from that flag.
    const DBSINFO_S oracle = Info("Oracle", true, "NUMBER", "VARCHAR2", "CLOB", false);
    // Every name is null here, which makes the generator fall back on the standard type names.
    const DBSINFO_S remote = Info(nullptr, false, nullptr, nullptr, nullptr, false);
    // A null create text means that only the indexes of the case are compared. An empty index list
    // is still compared and requires that no index is made.
    struct Case {
        const DBSINFO_S* info;
        const char* table;
        const char* create;
        std::vector<std::string> indexes;
    };
    // The texts are compared exactly, spacing included: an index has a space after each column
    // name, the key clause has none. Index names stay within 30 characters.
    // TLM_REDEFINITION_PREFERENCES has 28, so it loses its last letter before "_PK" is added;
    // TLM_SELECTED_DEFINITION_FILES has 29 and loses two.
    const Case cases[] = {
        {&postgresql,
         "TLM_KEYS",
         "CREATE TABLE \"TLM_KEYS\" (\"FILE_DESCRIPTOR\" varchar(50) NOT NULL,\"SEQUENCE\" int4 "
         "NOT NULL,\"KEY_NAME\" varchar(50),\"UNIQUE\" int4,\"INDEX_NAME\" varchar(254), PRIMARY "
         "KEY(\"FILE_DESCRIPTOR\",\"SEQUENCE\"))",
         {"CREATE UNIQUE INDEX \"TLM_KEYS_PK\" ON \"TLM_KEYS\" (\"FILE_DESCRIPTOR\" ,\"SEQUENCE\" "
          ")"}},
        {&sqlite,
         "TLM_KEYS",
         "CREATE TABLE \"TLM_KEYS\" (\"FILE_DESCRIPTOR\" varchar(50) NOT NULL,\"SEQUENCE\" "
         "integer NOT NULL,\"KEY_NAME\" varchar(50),\"UNIQUE\" integer,\"INDEX_NAME\" "
         "varchar(254))",
         {"CREATE UNIQUE INDEX \"TLM_KEYS_PK\" ON \"TLM_KEYS\" (\"FILE_DESCRIPTOR\" ,\"SEQUENCE\" "
          ")"}},
        {&postgresql,
         "TLM_SOURCES",
         "CREATE TABLE \"TLM_SOURCES\" (\"FILE_NAME\" varchar(254) NOT NULL,\"SOURCE_FILE\" "
         "text, PRIMARY KEY(\"FILE_NAME\"))",
         {"CREATE UNIQUE INDEX \"TLM_SOURCES_PK\" ON \"TLM_SOURCES\" (\"FILE_NAME\" )"}},
        {&sqlite,
         "TLM_SOURCES",
         "CREATE TABLE \"TLM_SOURCES\" (\"FILE_NAME\" varchar(254) NOT NULL,\"SOURCE_FILE\" "
         "text(1024))",
         {"CREATE UNIQUE INDEX \"TLM_SOURCES_PK\" ON \"TLM_SOURCES\" (\"FILE_NAME\" )"}},
        // No key at all: no clause and no index.
        {&postgresql,
         "TLM_SELECTED_SOURCE_FILES",
         "CREATE TABLE \"TLM_SELECTED_SOURCE_FILES\" (\"FILE_NAME\" varchar(254) NOT NULL)",
         {}},
        // The one table with a unique column set besides its key.
        {&sqlite,
         "TLM_FILE_FIELDS",
         nullptr,
         {"CREATE UNIQUE INDEX \"TLM_FILE_FIELDS_PK\" ON \"TLM_FILE_FIELDS\" "
          "(\"FILE_DESCRIPTOR\" ,\"RECORD\" ,\"SEQUENCE\" )",
          "CREATE UNIQUE INDEX \"TLM_FILE_FIELDS_UN\" ON \"TLM_FILE_FIELDS\" "
          "(\"FILE_DESCRIPTOR\" ,\"RECORD\" ,\"COLUMN_NAME\" )"}},
        // Index names of long table names: 27 characters and the suffix.
        {&sqlite,
         "TLM_REDEFINITION_PREFERENCES",
         nullptr,
         {"CREATE UNIQUE INDEX \"TLM_REDEFINITION_PREFERENCE_PK\" ON "
          "\"TLM_REDEFINITION_PREFERENCES\" (\"FILE_DESCRIPTOR\" ,\"RECORD\" "
          ",\"REDEFINITION_NAME\" ,\"ALTERNATIVE_NAME\" ,\"QUALIFIER\" )"}},
        {&sqlite,
         "TLM_SELECTED_DEFINITION_FILES",
         nullptr,
         {"CREATE UNIQUE INDEX \"TLM_SELECTED_DEFINITION_FIL_PK\" ON "
          "\"TLM_SELECTED_DEFINITION_FILES\" (\"FILE_DESCRIPTOR\" ,\"RECORD\" )"}},
        // Oracle: key clauses, never an index.
        {&oracle,
         "TLM_COLUMN_TYPES",
         "CREATE TABLE \"TLM_COLUMN_TYPES\" (\"NATIVE_TYPE\" NUMBER NOT NULL,\"SQL_TYPE\" "
         "NUMBER, PRIMARY KEY(\"NATIVE_TYPE\"))",
         {}},
        // A remote connection: the plain names, LONGVARCHAR with its length.
        {&remote,
         "TLM_FILES",
         "CREATE TABLE \"TLM_FILES\" (\"FILE_DESCRIPTOR\" VARCHAR(50) NOT NULL,\"RECORD\" "
         "VARCHAR(50) NOT NULL,\"SCHEMA_NAME\" VARCHAR(254),\"TABLE_NAME\" "
         "VARCHAR(254),\"SOURCE_FILE\" LONGVARCHAR(1024),\"SCHEMA_USAGE\" "
         "VARCHAR(32),\"PREFIX_TABLE_NAME\" VARCHAR(5))",
         {"CREATE UNIQUE INDEX \"TLM_FILES_PK\" ON \"TLM_FILES\" (\"FILE_DESCRIPTOR\" ,\"RECORD\" "
          ")"}},
    };
    for (const Case& c : cases) {
        // The remote case has no database name, and adding a null pointer to a string is
        // undefined, so it gets a text of its own.
        SCOPED_TRACE(std::string(c.table) + " on " +
                     (c.info->dbmsname != nullptr ? c.info->dbmsname : "a remote connection"));
        if (c.create != nullptr) {
            EXPECT_EQ(CreateTableText(Table(c.table), c.info), c.create);
        }
        EXPECT_EQ(CreateIndexTexts(Table(c.table), c.info), c.indexes);
    }
    // Key and unique clauses together, where the database takes constraints.
    EXPECT_NE(CreateTableText(Table("TLM_FILE_FIELDS"), &postgresql)
                  .find(", PRIMARY KEY(\"FILE_DESCRIPTOR\",\"RECORD\",\"SEQUENCE\"), "
                        "UNIQUE(\"FILE_DESCRIPTOR\",\"RECORD\",\"COLUMN_NAME\"))"),
              std::string::npos);
}

// Fixes the size of the catalog and its first and last table, then checks the drop texts against
// the same list. A table added to kTables has to be counted here and dropped as well, or named
// among those kept.
TEST(CatalogText, TwentyFiveTablesAndDropsOfAllButTwo) {
    std::vector<std::string> names;
    for (const TLMDB_TABLE_DESCRIPTOR_S* table = kTables; table->name != nullptr; ++table) {
        names.push_back(table->name);
    }
    // Stops the test on a wrong count, so that front and back are not called on an empty list.
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names.front(), "TLM_SOURCES");
    EXPECT_EQ(names.back(), "TLM_COLUMN_TYPES");
    const std::vector<std::string> drops = ks::repository::DropCatalogTexts();
    // Each text may hold several statements, each ended by a semicolon, so four texts cover all
    // the dropped tables. The count is asserted because the next line takes an element by index.
    ASSERT_EQ(drops.size(), 4u);
    EXPECT_EQ(drops[2], "DROP TABLE \"TLM_KEYS\";DROP TABLE \"TLM_KEY_FIELDS\";");
    // Joined into one text because the search below does not care which group a table is dropped
    // in.
    std::string all;
    for (const std::string& text : drops) {
        all += text;
    }
    for (const std::string& name : names) {
        const bool kept = name == "TLM_INTERFACE_PROPERTIES" || name == "TLM_COLUMN_TYPES";
        // Compares both ways: a table that should go but has no drop fails, and so does a kept
        // table that has one. The closing quote in the pattern ends the name, so a longer name
        // that starts the same does not match.
        EXPECT_EQ(all.find("DROP TABLE \"" + name + "\";") == std::string::npos, kept) << name;
    }
}

}  // namespace
