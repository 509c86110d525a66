// The catalog functions' statement texts read by the engine: every text is
// one SELECT the parser takes without a message, every argument arrives as
// one literal holding exactly its text, and every text compiles against the
// system tables of the built-in layouts it is written for.
#include <gmock/gmock.h>

#include <cctype>
#include <string>
#include <vector>

#include "lib/datasrc/layoutscripts.h"
#include "tests/drivercatalog/catalog_cases.h"
#include "tests/parser/parser_fixture.h"
#include "tests/queryplan/queryplan_fixture.h"

namespace {

namespace text = ks::driver::catalog;
using ks::test::catalog::Contexts;
using ks::test::catalog::HostileNames;
using ks::test::catalog::TextCases;
using ::testing::HasSubstr;

std::string Describe(const text::CatalogContext& context) {
    return std::string(context.identifiers ? "identifiers" : "patterns") +
           (context.layout == text::Layout::kSchema ? ", schema layout" : ", owner layout") +
           (context.odbc3_types ? ", ODBC 3" : ", ODBC 2");
}

TEST(CatalogTextParse, EveryTextIsOneSelectWithoutAMessage) {
    for (const text::CatalogContext& context : Contexts()) {
        for (const auto& c : TextCases()) {
            const std::string sql = c.build(context);
            const ks::test::Parsed parsed = ks::test::Parse(sql);
            ASSERT_EQ(parsed.trees.size(), 1u) << c.name << ", " << Describe(context) << "\n"
                                               << sql;
            EXPECT_EQ(parsed.trees[0].rfind("(select (query ", 0), 0u)
                << c.name << ", " << Describe(context) << "\n"
                << parsed.trees[0];
            EXPECT_THAT(parsed.messages, ::testing::IsEmpty())
                << c.name << ", " << Describe(context) << "\n"
                << sql;
        }
    }
}

// The canonical tree of the one statement of `sql` without the predicates'
// text positions; a text that is not one statement read without a message
// says so.
std::string TreeOf(const std::string& sql) {
    const ks::test::Parsed parsed = ks::test::Parse(sql);
    if (parsed.trees.size() != 1 || !parsed.messages.empty()) {
        return "<not one statement: " + sql + ">";
    }
    std::string tree;
    const std::string& dump = parsed.trees[0];
    for (std::size_t i = 0; i < dump.size(); ++i) {
        // "@" and the digits of a position, up to the blank after them.
        if (dump[i] == '@' && i + 1 < dump.size() &&
            std::isdigit(static_cast<unsigned char>(dump[i + 1]))) {
            while (i + 1 < dump.size() && std::isdigit(static_cast<unsigned char>(dump[i + 1]))) {
                ++i;
            }
            continue;
        }
        tree += dump[i];
    }
    return tree;
}

TEST(CatalogTextParse, AHostileNameIsOneLiteralOfItsText) {
    text::CatalogContext patterns;
    text::CatalogContext identifiers;
    identifiers.identifiers = true;
    const std::string keys =
        "(where (and (<> PRIMARY_KEY (int 0)) (and (> ORDINAL_POSITION (int 0)) ";
    for (const std::string& name : HostileNames()) {
        EXPECT_THAT(TreeOf(text::PrimaryKeysText(patterns, {}, name)),
                    HasSubstr(keys + "(like TABLE_NAME (char '" + name + "') '\\'))))) (order "))
            << name;
        EXPECT_THAT(TreeOf(text::PrimaryKeysText(identifiers, {}, name)),
                    HasSubstr(keys + "(= TABLE_NAME (char '" + name + "')))))) (order "))
            << name;
    }
}

// The engine's literals hold at most 255 characters, far beyond any name
// of the data dictionary: a longer name is refused, never cut.
TEST(CatalogTextParse, AnOverlongNameIsRefusedNotCut) {
    text::CatalogContext context;
    const ks::test::Parsed parsed =
        ks::test::Parse(text::PrimaryKeysText(context, {}, std::string(256, 'N')));
    ASSERT_FALSE(parsed.messages.empty());
    EXPECT_THAT(parsed.messages[0], HasSubstr("is too long"));
    EXPECT_EQ(parsed.code, DBC_ERROR);
}

TEST(CatalogTextParse, TableTypesAreLiteralsJoinedByOr) {
    text::CatalogContext context;
    EXPECT_EQ(TreeOf(text::TablesText(context, {}, {}, {}, "'TABLE','VIEW'")),
              TreeOf(text::TablesText(context, {}, {}, {}, "TABLE, VIEW")));
    EXPECT_THAT(TreeOf(text::TablesText(context, {}, {}, {}, "'A''B', C")),
                HasSubstr("(where (or (like TABLE_TYPE (char 'A'B') '\\') (like TABLE_TYPE (char "
                          "'C') '\\')))) (order "));
    // A quoted item cannot end the literal early.
    EXPECT_THAT(TreeOf(text::TablesText(context, {}, {}, {}, "'TABLE') or (1 = 1")),
                HasSubstr("(where (like TABLE_TYPE (char ''TABLE') or (1 = 1') '\\'))) (order "));
}

// The system tables of a built-in layout as the compiler sees them: the
// layout's script, with the two columns the data-source layer computes for
// SYSINDEXES.
void AddSystemTables(ks::test::TableSource& source, int version) {
    const std::string script = ks::datasrc::BuiltInLayoutScript(version, 0);
    ASSERT_FALSE(script.empty()) << version;
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find(';', start);
        std::string create = script.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? script.size() : end + 1;
        if (create.find_first_not_of(" \r\n\t") == std::string::npos) {
            continue;
        }
        const std::size_t open = create.find("SYSINDEXES (");
        if (open != std::string::npos) {
            create.insert(open + 12, "\"ORDINAL_POSITION\" SMALLINT, \"PRIMARY_KEY\" TINYINT, ");
        }
        source.Table(create);
    }
    ASSERT_EQ(source.refused(), 0) << version;
}

TEST(CatalogTextCompile, EveryTextCompilesOnTheLayoutsItIsWrittenFor) {
    for (int version : {3, 4, 5}) {
        ks::test::TableSource source;
        AddSystemTables(source, version);
        const text::Layout layout =
            version == 5 ? text::Layout::kSchema : text::Layout::kQualifierOwner;
        for (text::CatalogContext context : Contexts()) {
            if (context.layout != layout) {
                continue;
            }
            for (const auto& c : TextCases()) {
                const std::string sql = c.build(context);
                ks::test::Compiled compiled(source, sql);
                EXPECT_THAT(compiled.messages(), ::testing::IsEmpty())
                    << "Version" << version << ": " << c.name << ", " << Describe(context) << "\n"
                    << sql;
            }
        }
    }
}

// What makes the driver try the "Version5" text: the other one names
// columns that layout lacks.
TEST(CatalogTextCompile, OwnerTextsFindNoColumnOnTheSchemaLayout) {
    ks::test::TableSource source;
    AddSystemTables(source, 5);
    text::CatalogContext context;
    for (const std::string& sql :
         {text::TablesText(context, {}, {}, {}, {}), text::ColumnsText(context, {}, {}, "T", {}),
          text::StatisticsText(context, {}, "T", 1), text::PrimaryKeysText(context, {}, "T"),
          text::TablePrivilegesText(context, {}, {}, {}),
          text::SpecialColumnsText(context, 1, {}, "S", "T")}) {
        ks::test::Compiled compiled(source, sql);
        ASSERT_FALSE(compiled.messages().empty()) << sql;
        EXPECT_THAT(compiled.messages()[0], ::testing::StartsWith("42S22 ")) << sql;
    }
}

}  // namespace
