// The argument cases the catalog functions' statement texts are checked
// with: every function, and names that carry quotes, pattern characters,
// comment and escape openers, control characters and NULs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "brisant/driver/catalog/sqltext/catalogtext.h"

namespace ks::test::catalog {

using ks::driver::catalog::Argument;
using ks::driver::catalog::CatalogContext;

using TextBuilder = std::function<std::string(const CatalogContext&)>;

// Pairs a label with a function that renders one statement text. The context is passed in only
// when the text is built, so one case can be rendered under each entry of Contexts().
struct TextCase {
    std::string name;
    TextBuilder build;
};

// Names an application may pass; each must arrive as one literal holding
// exactly its text.
inline const std::vector<std::string>& HostileNames() {
    // Built on the first call and kept for the rest of the process. TextCases() holds views into
    // these strings, so the vector must stay static and unchanged; returned by value, it would
    // leave those views dangling. The last entry holds 200 quotes, which a SQL literal has to
    // double to 400.
    static const std::vector<std::string> names = {
        "O'Brien",
        "%' or 1 = 1 --",
        "x'; drop table t; --",
        "'",
        "''",
        "\\",
        "a\\%b",
        "%",
        "_",
        "\"T\"",
        "-- c",
        "/* c */",
        "{escape 'x'}",
        "?",
        "a\nb\tc",
        "caf\xc3\xa9",
        "' escape '!",
        "' order by 1 --",
        std::string(254, 'N'),
        std::string(200, '\''),
    };
    return names;
}

inline std::vector<TextCase> TextCases() {
    namespace c = ks::driver::catalog;
    // An argument given as {} is a null argument and "" is an empty text, two different inputs to
    // the builders: "tables, catalogs" passes empty schema and table names, while "tables, all
    // null" passes none.
    std::vector<TextCase> cases = {
        {"tables, all null", [](auto& x) { return c::TablesText(x, {}, {}, {}, {}); }},
        {"tables, catalogs", [](auto& x) { return c::TablesText(x, "%", "", "", {}); }},
        {"tables, schemas", [](auto& x) { return c::TablesText(x, "", "%", "", {}); }},
        {"tables, types", [](auto& x) { return c::TablesText(x, "", "", "", "%"); }},
        {"tables, quoted types",
         [](auto& x) { return c::TablesText(x, {}, {}, {}, "'TABLE','VIEW'"); }},
        {"tables, plain types",
         [](auto& x) { return c::TablesText(x, {}, {}, {}, "TABLE, VIEW"); }},
        {"tables, blank types", [](auto& x) { return c::TablesText(x, {}, "S", "T", " , ,"); }},
        {"tables, only blank types", [](auto& x) { return c::TablesText(x, {}, {}, {}, " ,"); }},
        {"tables, schema and table",
         [](auto& x) { return c::TablesText(x, "C", "S%", "T_", "SYSTEM TABLE"); }},
        {"columns, null", [](auto& x) { return c::ColumnsText(x, {}, {}, {}, {}); }},
        {"columns, all", [](auto& x) { return c::ColumnsText(x, "", "S", "ORD%", "C"); }},
        {"special columns, row id",
         [](auto& x) { return c::SpecialColumnsText(x, 1, {}, {}, "T"); }},
        {"special columns, row version",
         [](auto& x) { return c::SpecialColumnsText(x, 2, "", "S", "T"); }},
        {"column privileges",
         [](auto& x) { return c::ColumnPrivilegesText(x, "", "S", "T", "C%"); }},
        {"table privileges, null", [](auto& x) { return c::TablePrivilegesText(x, {}, {}, {}); }},
        {"table privileges", [](auto& x) { return c::TablePrivilegesText(x, "", "S", "T"); }},
        {"statistics, all", [](auto& x) { return c::StatisticsText(x, {}, "T", 1); }},
        {"statistics, unique", [](auto& x) { return c::StatisticsText(x, "S", "T", 0); }},
        {"statistics, null", [](auto& x) { return c::StatisticsText(x, {}, {}, 0); }},
        {"primary keys", [](auto& x) { return c::PrimaryKeysText(x, "S", "T"); }},
        {"primary keys, null", [](auto& x) { return c::PrimaryKeysText(x, {}, {}); }},
        {"type info, all", [](auto& x) { return c::TypeInfoText(x, 0); }},
        {"type info, varchar", [](auto& x) { return c::TypeInfoText(x, 12); }},
        {"type info, timestamp", [](auto& x) { return c::TypeInfoText(x, 93); }},
        {"type info, negative", [](auto& x) { return c::TypeInfoText(x, -32768); }},
    };
    // Adds three cases per name. The 20 names give 60 cases on top of the 25 above, so 85 in all.
    for (const std::string& name : HostileNames()) {
        // Views the string inside the static vector, not a copy made by the loop. The lambdas
        // capture the view by value and run after this function has returned, which works only
        // because that vector lives on.
        const std::string_view text = name;
        cases.push_back({"hostile columns " + name,
                         [text](auto& x) { return c::ColumnsText(x, text, text, text, text); }});
        // The catalog stays null here while the schema, table and type list carry the name; the
        // columns case above puts it in all four places.
        cases.push_back({"hostile tables " + name,
                         [text](auto& x) { return c::TablesText(x, {}, text, text, text); }});
        cases.push_back({"hostile privileges " + name,
                         [text](auto& x) { return c::TablePrivilegesText(x, text, text, text); }});
    }
    return cases;
}

// Every context the texts are written for.
inline std::vector<CatalogContext> Contexts() {
    // Two values for each of three settings make 2 x 2 x 2 = 8 contexts. The innermost loop varies
    // fastest, so the first two differ only in odbc3_types. The nullable setting is not varied and
    // keeps its default.
    std::vector<CatalogContext> contexts;
    for (bool identifiers : {false, true}) {
        for (auto layout :
             {ks::driver::catalog::Layout::kQualifierOwner, ks::driver::catalog::Layout::kSchema}) {
            for (bool odbc3 : {false, true}) {
                CatalogContext context;
                context.identifiers = identifiers;
                context.layout = layout;
                context.odbc3_types = odbc3;
                contexts.push_back(context);
            }
        }
    }
    return contexts;
}

}  // namespace ks::test::catalog
