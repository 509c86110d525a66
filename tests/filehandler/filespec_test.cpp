// File specifications, their lookup in "sqlrecio.cfg" and table names.
#include "runtime/filehandler/settings/filespec.h"

#include <gtest/gtest.h>

#include "lib/mf/dataptr.h"
#include "runtime/filehandler/fcd/entry.h"
#include "tests/filehandler/fh_fixture.h"

namespace {

using ks::fh::FileSpecification;
using ks::fh::ParseFileSpecification;

// The expected values stand in the order table, RDF, DDF, sharing, and last the connection string
// that remains once the handler's own attributes are taken out.
struct SpecCase {
    const char* text;
    FileSpecification expected;
};

TEST(FileSpecification, AttributesAndConnectionString) {
    using ks::fh::kShareDefault;
    using ks::fh::kShareNo;
    using ks::fh::kShareYes;
    // The first of a repeated attribute counts and the second stays in the connection string:
    // TBL=X;TBL=Y gives table X and "TBL=Y". Names are case-sensitive, so tbl=T is left to the
    // connection. Braces are dropped where the value doesn't need them, as in DRIVER=SQLite3, but
    // kept around x;y, whose semicolon would otherwise split it. An unknown ShareConnection value
    // is taken out and leaves the default.
    const SpecCase cases[] = {
        {"TBL=dbo.CUST;DSN=Sales", {"dbo.CUST", {}, {}, kShareDefault, "DSN=Sales"}},
        {"TBL=X;TBL=Y", {"X", {}, {}, kShareDefault, "TBL=Y"}},
        {"TBL=T;RDF=t.rdf;DDF=base;ShareConnection=no;DSN=D;UID=u",
         {"T", "t.rdf", "base", kShareNo, "DSN=D;UID=u"}},
        {"ShareConnection=Yes;TBL=T;ShareConnection=no",
         {"T", {}, {}, kShareYes, "ShareConnection=no"}},
        {"TBL=T;ShareConnection=maybe", {"T", {}, {}, kShareDefault, ""}},
        {"DSN=D;tbl=T", {{}, {}, {}, kShareDefault, "DSN=D;tbl=T"}},
        {"TBL =T;DSN=D", {"T", {}, {}, kShareDefault, "DSN=D"}},
        {"TBL={a;b};DRIVER={SQLite3};PWD={x;y}",
         {"a;b", {}, {}, kShareDefault, "DRIVER=SQLite3;PWD={x;y}"}},
        {"TBL=T;=stray;Trusted", {"T", {}, {}, kShareDefault, "Trusted"}},
        {"TBL=T;{}=lonely;UID=u", {"T", {}, {}, kShareDefault, "lonely;UID=u"}},
        {"", {}},
    };
    for (const SpecCase& c : cases) {
        EXPECT_EQ(ParseFileSpecification(c.text), c.expected) << c.text;
    }
}

TEST(TableName, SplitAtTheFirstTwoDots) {
    using ks::fh::TableName;
    // Parts fill up from the right until two dots are used, and later dots belong to the table:
    // A.B.C.D is table C.D. An empty part counts as not given, so .C equals C.
    const std::pair<const char*, TableName> cases[] = {
        {"C", {"", "", "C"}},       {"B.C", {"", "B", "C"}},
        {"A.B.C", {"A", "B", "C"}}, {"A.B.C.D", {"A", "B", "C.D"}},
        {".C", {"", "", "C"}},      {"A..C", {"A", "", "C"}},
        {"", {"", "", ""}},
    };
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(ks::fh::SplitTableName(value), name) << value;
    }
}

class LookupTest : public ks::test::FileHandlerTest {
  protected:
    // The entries differ in quoting on purpose. The quoted value keeps its semicolons, while the
    // unquoted PLAIN is cut at the first one and resolves to just "TBL=public.plain".
    LookupTest() {
        settings.data_definitions = File("");
        Write("sqlrecio.cfg",
              "[Files]\n"
              "CUSTFILE='TBL=public.cust;RDF=cust.rdf;DSN=pg'\n"
              "PLAIN=TBL=public.plain;DSN=pg\n"
              "EMPTY=\n");
    }
    ks::fh::FHSETTINGS settings;
};

TEST_F(LookupTest, NamesResolveToSpecifications) {
    using ks::fh::ResolveFileName;
    // Trailing blanks are ignored, as COBOL pads its names, but case counts. An entry without a
    // value is the same as no entry. A name that contains "=" is itself the specification and
    // needs no lookup, unless it is too long, as the last one with 1104 characters.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"CUSTFILE", "TBL=public.cust;RDF=cust.rdf;DSN=pg"},
        {"CUSTFILE   ", "TBL=public.cust;RDF=cust.rdf;DSN=pg"},
        {"PLAIN", "TBL=public.plain"},
        {"EMPTY", std::nullopt},
        {"OTHER", std::nullopt},
        {"custfile", std::nullopt},
        {"   ", std::nullopt},
        {"TBL=X;DSN=Y  ", "TBL=X;DSN=Y"},
        {"TBL=" + std::string(1100, 'x'), std::nullopt},
    };
    for (const auto& [name, spec] : cases) {
        EXPECT_EQ(ResolveFileName(name, settings), spec) << name;
    }
    // A data-definitions directory without the file ends the search; the file in the test's own
    // directory is not used instead.
    settings.data_definitions = File("elsewhere");
    EXPECT_EQ(ResolveFileName("CUSTFILE", settings), std::nullopt);
}

TEST_F(LookupTest, WithoutDataDefinitionsTheWindowsDirectoryHoldsTheFile) {
    SetEnv("KESTRUM_WINDIR", File(""));
    // Only an empty data_definitions makes the lookup turn to the Windows directory.
    settings.data_definitions.clear();
    EXPECT_EQ(ks::fh::ResolveFileName("PLAIN", settings), "TBL=public.plain");
    SetEnv("KESTRUM_WINDIR", File("elsewhere"));
    EXPECT_EQ(ks::fh::ResolveFileName("PLAIN", settings), std::nullopt);
}

TEST_F(LookupTest, TheReasonForNoSpecificationNamesWhatToFix) {
    EXPECT_EQ(ks::fh::WhyNoSpecification(settings),
              "no entry in section [Files] of " + File("sqlrecio.cfg"));
    // This directory is never created, and the reason says so instead of blaming a missing entry.
    settings.data_definitions = File("elsewhere");
    EXPECT_EQ(ks::fh::WhyNoSpecification(settings),
              "the directory TLM_DATA_DEFINITIONS names does not exist: " + File("elsewhere"));
    SetEnv("KESTRUM_WINDIR", File("windows"));
    settings.data_definitions.clear();
    // File("windows") doesn't exist either, yet the message names the entry: the check for a
    // missing directory concerns only the one set by TLM_DATA_DEFINITIONS.
    EXPECT_EQ(
        ks::fh::WhyNoSpecification(settings),
        "no entry in section [Files] of " + ks::fh::JoinPath(File("windows"), "sqlrecio.cfg"));
}

TEST_F(LookupTest, ExportedNameTest) {
    // The exported function takes no settings, so the directory has to reach it through the
    // environment and not through the fixture's member.
    SetEnv("TLM_DATA_DEFINITIONS", File(""));
    auto is_database_file = [](const std::string& name) {
        KSBYTE_T length[2];
        // The caller passes the length as a two-byte binary field, as a COBOL program would.
        MfSetBinaryValue(static_cast<int>(name.size()), length, 2);
        return KSTLMMFISDBO(name.c_str(), length);
    };
    EXPECT_EQ(is_database_file("CUSTFILE  "), 1);
    EXPECT_EQ(is_database_file("TBL=A"), 1);
    // Any name with "=" counts as a database file, even without a TBL attribute. Plain names need
    // a usable entry, so EMPTY and data.dat give 0, as do an empty name and null pointers.
    EXPECT_EQ(is_database_file("a=b"), 1);
    EXPECT_EQ(is_database_file("EMPTY"), 0);
    EXPECT_EQ(is_database_file("data.dat"), 0);
    EXPECT_EQ(is_database_file(""), 0);
    EXPECT_EQ(KSTLMMFISDBO(nullptr, nullptr), 0);
}

}  // namespace
