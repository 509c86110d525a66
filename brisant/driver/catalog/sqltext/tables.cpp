// SQLTables: the catalog, schema and table-type enumerations and the table
// list, rows of systables.
#include <string>
#include <vector>

#include "brisant/driver/catalog/sqltext/selecttext.h"

namespace ks::driver::catalog {

namespace {

// A typed NULL for columns that carry nothing: nullif of two equal values yields NULL, and convert
// gives the column its varchar type, which a bare NULL would lack.
constexpr std::string_view kNoValue = "convert(nullif('', ''), sql_varchar)";

// The text without trailing blanks and NULs; a null argument is empty.
std::string_view Trimmed(Argument argument) {
    // Null and empty become the same view here, so a caller that must tell them apart has to test
    // the argument itself, as IsEmptyText does.
    std::string_view text = argument.value_or(std::string_view{});
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.remove_suffix(1);
    }
    return text;
}

// True for an argument that is given but blank, such as "" or "  "; false for a null one.
// TablesText relies on the difference: a null schema beside catalog "%" leads to the table list,
// an empty one to the catalog list.
bool IsEmptyText(Argument argument) {
    return argument && Trimmed(argument).empty();
}

// Trailing blanks do not matter, so "% " counts too, while "A%" and a null argument do not.
bool IsAll(Argument argument) {
    return Trimmed(argument) == "%";
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The items of a table-type list: split at commas outside quotes, leading
// white space removed, empty items left out. An item in single quotes is
// its text between them (a doubled quote standing for one); any other item
// is taken as it stands.
std::vector<std::string> TypeItems(std::string_view list) {
    // Starts with one empty item so that back() is valid from the first character on. An empty
    // list leaves just that item, which is dropped below.
    std::vector<std::string> raw(1);
    bool quoted = false;
    for (char c : list) {
        if (c == ',' && !quoted) {
            raw.emplace_back();
            continue;
        }
        // The quotes stay in the raw item for the second pass. A doubled quote toggles twice and
        // leaves the state as it was, so 'a''b,c' is one item; after an unclosed quote the rest of
        // the list, commas included, belongs to the same item.
        if (c == '\'') {
            quoted = !quoted;
        }
        raw.back() += c;
    }
    std::vector<std::string> items;
    for (std::string_view item : raw) {
        while (!item.empty() && IsWhiteSpace(item.front())) {
            item.remove_prefix(1);
        }
        if (item.empty()) {
            continue;
        }
        std::string value;
        bool closed = false;
        if (item.front() == '\'') {
            std::size_t i = 1;
            for (; i < item.size(); ++i) {
                if (item[i] == '\'') {
                    // Two quotes in a row add one to the value and are skipped together; a single
                    // one ends the value.
                    if (i + 1 < item.size() && item[i + 1] == '\'') {
                        value += '\'';
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += item[i];
            }
            // Only blanks or NULs may follow the closing quote. If the loop ran out without
            // finding one, closed is false and the substr is not evaluated; there i + 1 would lie
            // past the end and substr would throw.
            closed = closed && Trimmed(item.substr(i + 1)).empty();
        }
        // So 'TABLE',VIEW gives TABLE and VIEW, while 'A'B keeps its quotes as it stands. A bare
        // pair of quotes still adds an item, an empty one.
        items.push_back(closed ? value : std::string(item));
    }
    return items;
}

std::string CatalogListText(const CatalogContext& context) {
    std::string current;
    AppendLiteral(current, context.current_catalog);
    std::string text =
        SelectList(true, {
                             {"convert(coalesce(" + current + ", ''), sql_varchar)", "TABLE_CAT"},
                             {std::string(kNoValue), "TABLE_SCHEM"},
                             {std::string(kNoValue), "TABLE_NAME"},
                             {std::string(kNoValue), "TABLE_TYPE"},
                             {std::string(kNoValue), "REMARKS"},
                         });
    return text + " from systables";
}

// The schema column's name depends on the layout, hence NamesOf. Coalesce shows a NULL schema as
// an empty text instead of NULL.
std::string SchemaListText(const CatalogContext& context) {
    std::string text =
        SelectList(true, {
                             {std::string(kNoValue), "TABLE_CAT"},
                             {"convert(coalesce(" + std::string(NamesOf(context.layout).schema) +
                                  ", ''), sql_varchar)",
                              "TABLE_SCHEM"},
                             {std::string(kNoValue), "TABLE_NAME"},
                             {std::string(kNoValue), "TABLE_TYPE"},
                             {std::string(kNoValue), "REMARKS"},
                         });
    return text + " from systables";
}

std::string TypeListText() {
    std::string text =
        SelectList(true, {
                             {std::string(kNoValue), "TABLE_CAT"},
                             {std::string(kNoValue), "TABLE_SCHEM"},
                             {std::string(kNoValue), "TABLE_NAME"},
                             {"convert(coalesce(table_type, ''), sql_varchar)", "TABLE_TYPE"},
                             {std::string(kNoValue), "REMARKS"},
                         });
    return text + " from systables";
}

// Only arguments with a text make a filter here; the catalog is not used.
std::string TableListText(const CatalogContext& context, Argument schema, Argument table,
                          Argument table_types) {
    // Here nullif turns empty texts into NULL, the reverse of the coalesce used by the three
    // enumerations.
    std::string current;
    AppendLiteral(current, context.current_catalog);
    std::string text =
        SelectList(false,
                   {
                       {"convert(nullif(" + current + ", ''), sql_varchar)", "TABLE_CAT"},
                       {SchemaColumn(context), "TABLE_SCHEM"},
                       {"convert(nullif(table_name, ''), sql_varchar)", "TABLE_NAME"},
                       {"convert(nullif(table_type, ''), sql_varchar)", "TABLE_TYPE"},
                       {"convert(nullif(remarks, ''), sql_varchar)", "REMARKS"},
                   },
                   ", ");
    text += " from systables";
    // Only an argument without characters is dropped; one of blanks is still passed on as a
    // filter, since nothing is trimmed here.
    auto given = [](Argument argument) {
        return argument && !argument->empty() ? argument : std::nullopt;
    };
    // The filters are built on text itself, so the order of these calls and of the direct appends
    // is the order within the statement.
    Filters filters(text, context, " where ");
    filters.Add(NamesOf(context.layout).schema, given(schema));
    filters.Add("table_name", given(table));
    const std::vector<std::string> types = TypeItems(table_types.value_or(std::string_view{}));
    if (!types.empty()) {
        // The parentheses hold the alternatives together. "and" binds tighter than "or", so
        // without them a second type would let in tables of other schemas.
        filters.Join();
        text += "(";
        for (std::size_t i = 0; i < types.size(); ++i) {
            text += i > 0 ? " or table_type" : "table_type";
            filters.AppendComparison(types[i]);
        }
        text += ")";
    }
    text += " order by table_type, table_name";
    return text;
}

}  // namespace

std::string TablesText(const CatalogContext& context, Argument catalog, Argument schema,
                       Argument table, Argument table_types) {
    // The three enumerations are tested first, and each needs its arguments given, not null. This
    // test and the next ignore table_types; with all arguments null the call falls through to the
    // table list.
    if (IsAll(catalog) && IsEmptyText(schema) && IsEmptyText(table)) {
        return CatalogListText(context);
    }
    if (IsEmptyText(catalog) && IsAll(schema) && IsEmptyText(table)) {
        return SchemaListText(context);
    }
    if (IsEmptyText(catalog) && IsEmptyText(schema) && IsEmptyText(table) && IsAll(table_types)) {
        return TypeListText();
    }
    return TableListText(context, schema, table, table_types);
}

}  // namespace ks::driver::catalog
