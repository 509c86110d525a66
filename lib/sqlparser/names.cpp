// Table names, column references and correlation names.
#include <array>

#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

namespace {

// Reads dotted names from the token stream into table, column and correlation nodes. Name takes a
// single part, and TableName and ColumnReference decide from the number and position of the dots
// which part is catalog, schema, table or column. A schema that is given is stored in the node and
// also reported as an error.
constexpr const char* kNoSchemata = "Schemata are not supported";

// An empty part, as two dots in a row leave it, counts as not given, just like null.
bool Given(const char* part) {
    return part != nullptr && *part != '\0';
}

}  // namespace

const char* Parser::Name() {
    if (!IsName()) {
        Consume(DBC_TOKEN_IDENTIFIER);
        return nullptr;
    }
    const char* name = CopyText(Current());
    Advance();
    return name;
}

bool Parser::DotName() {
    Consume(DBC_TOKEN_PERIOD);
    return IsName();
}

// name | catalog ".." name | catalog "." schema "." name | schema "." name.
// A dot not followed by a name stays for the caller (table "." "*").
DMQUALIFIEDTABLENAME_S* Parser::TableName(bool /*category*/) {
    auto* table = New<DMQUALIFIEDTABLENAME_S>();
    const char* first = Name();
    table->name = first;
    // This case is tested first because the trial below wants a name right after the dot. For c..t
    // the catalog is c and the table t, and the schema stays unset, so no schema error follows.
    if (Is(DBC_TOKEN_PERIOD) &&
        tokens_.At(queue_, context_, position_ + 1).type == DBC_TOKEN_PERIOD && !trial_failed_) {
        Advance();
        Advance();
        table->catalog = first;
        table->name = Name();
    } else if (Is(DBC_TOKEN_PERIOD) && IsCategory(Trial::kDotName)) {
        Advance();
        const char* second = Name();
        // The role of the first part depends on this second dot: a.b is schema a and table b,
        // while a.b.c is catalog a, schema b and table c.
        if (Is(DBC_TOKEN_PERIOD) && IsCategory(Trial::kDotName)) {
            Advance();
            table->catalog = first;
            table->schema = second;
            table->name = Name();
        } else {
            table->schema = first;
            table->name = second;
        }
    }
    if (Given(table->schema)) {
        Error(kNoSchemata, false);
    }
    return table;
}

// Up to four parts separated by dots, read from the right; two dots in a row
// leave a part empty.
DMCOLUMNNAME_S* Parser::ColumnReference() {
    std::array<const char*, 4> parts{};
    int count = 0;
    parts[count++] = Name();
    // The limit keeps `count` inside the array; a dot after the fourth part is left for the
    // caller.
    while (Is(DBC_TOKEN_PERIOD) && count < 4) {
        Advance();
        // The second dot is not consumed here; the next round takes it as its separator. So c..t.x
        // gives "c", "", "t", "x".
        if (Is(DBC_TOKEN_PERIOD)) {
            parts[count++] = "";
        } else {
            parts[count++] = Name();
        }
    }
    auto* column = New<DMCOLUMNNAME_S>();
    switch (count) {
        case 1:
            column->columnid = parts[0];
            break;
        case 2:
            column->tablename = parts[0];
            column->columnid = parts[1];
            break;
        case 3:
            column->schema = parts[0];
            column->tablename = parts[1];
            column->columnid = parts[2];
            break;
        default:
            column->catalog = parts[0];
            if (Given(parts[1]) && !Given(parts[2])) {
                column->tablename = parts[1];  // catalog "." table ".." column
            } else {
                column->schema = parts[1];
                column->tablename = parts[2];
            }
            column->columnid = parts[3];
            break;
    }
    // Turns the empty parts into null, so an omitted part looks the same however it was written.
    for (const char** part : {&column->catalog, &column->schema, &column->tablename}) {
        if (*part != nullptr && **part == '\0') {
            *part = nullptr;
        }
    }
    if (Given(column->schema)) {
        Error(kNoSchemata, false);
    }
    return column;
}

DMTABLECORR_S* Parser::TableCorrelation() {
    auto* table = New<DMTABLECORR_S>();
    table->qualifiedname = TableName();
    // Whatever name follows the table is taken as its correlation name, without a keyword between
    // them.
    if (IsName()) {
        table->corrname = Name();
    }
    return table;
}

}  // namespace ks::sql::parser
