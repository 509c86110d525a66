// What the writers share: names quoted or refused, the target's quote and type names, stream text.
#include "generator/schema/defgen/script_text.h"

#include <cstddef>
#include <set>

#include "generator/library/record_text.h"
#include "generator/repository/access.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

namespace {

// Supplies the parts the script writers build their statements from: quoted identifiers, column
// type texts, the record of a table and output to the stream. The quote text and the type names
// come from the work data source; a writer gets the quote from QuoteText and hands it to
// QuotedName for its names. SqlTypeText looks up a column's type and moves along the chain of
// SubstituteOf until the target knows one. Problems are registered in the queue, and a refused
// name comes back without a value.
struct TypeRow {
    std::int32_t SQL_TYPE;
    KSCHAR_T TYPE_NAME[256];
    KSCHAR_T CREATE_PARAMS[256];
};

// The type tried when the target has none of a type, 0 for none.
std::int32_t SubstituteOf(std::int32_t type) {
    // The substitutes form chains: -7 leads over -6, 5, 4, 3, 2, 8 and 12 to -1, which has none.
    // The types 11 and 93 name each other, so a caller that follows the chain must remember what
    // it has tried.
    switch (type) {
        case -7:
            return -6;
        case -6:
            return 5;
        case 5:
            return 4;
        case 4:
            return 3;
        case -5:
            return 3;
        case 3:
            return 2;
        case 2:
            return 8;
        case 6:
            return 8;
        case 7:
            return 8;
        case 8:
            return 12;
        case 1:
            return 12;
        case 12:
            return -1;
        case -2:
            return -3;
        case -3:
            return -4;
        case 9:
            return 91;
        case 10:
            return 92;
        case 91:
            return 11;
        case 92:
            return 11;
        case 11:
            return 93;
        case 93:
            return 11;
        default:
            return 0;
    }
}

bool IsBlank(const char* text) {
    // An empty text counts as blank; a tab does not.
    for (; *text != '\0'; ++text) {
        if (*text != ' ') {
            return false;
        }
    }
    return true;
}

// Compares with ASCII ranges, so the locale has no influence and accented letters are refused.
// "A_1" passes, "1A" does not.
bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

void Refuse(DBCHANDLE queue, const char* what, std::string_view name, const char* why) {
    std::string printable;
    for (char c : name) {
        // Control characters become question marks, so that the name cannot break up the message
        // that reports it.
        printable += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    }
    const std::string reason = std::string("the ") + what + " \"" + printable + "\" " + why;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
}

}  // namespace

std::string QuoteText(DBCHANDLE queue, PDBSCONNECTION_S work) {
    // A stored blank may read back empty: a stored attribute that holds
    // nothing but blanks is a target without quotes.
    KSCHAR_T value[256] = {};
    // Any result but 1 is taken as an attribute that is not set, which gives the double quote.
    if (TLMDBGetAttributeValue(queue, work, "QuoteCharacter", value, sizeof value) != 1) {
        return "\"";
    }
    return IsBlank(value) ? std::string() : std::string(value);
}

std::optional<std::string> QuotedName(DBCHANDLE queue, std::string_view quote,
                                      std::string_view name, const char* what) {
    // Tested before the quote is looked at, as quoting does not help against control characters.
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            Refuse(queue, what, name, "holds a control character and is not written");
            return std::nullopt;
        }
    }
    if (quote.empty()) {
        // Without quotes nothing marks where a name ends, so a blank or a punctuation mark in it
        // would change the statement.
        if (!IsPlainIdentifier(name)) {
            Refuse(queue, what, name, "cannot be written for a target without identifier quotes");
            return std::nullopt;
        }
        return std::string(name);
    }
    std::string out(quote);
    // The quote may be longer than one character, so the name is compared and skipped by the
    // quote's length. With a double quote, A"B becomes "A""B". The quote is not empty here, so
    // each round moves on.
    for (std::size_t at = 0; at < name.size();) {
        if (name.substr(at, quote.size()) == quote) {
            out += quote;
            out += quote;
            at += quote.size();
        } else {
            out += name[at++];
        }
    }
    out += quote;
    return out;
}

std::string SqlTypeText(DBCHANDLE queue, PDBSCONNECTION_S work, const TLMDB_COLUMN_S& column) {
    using ks::repository::Field;
    // One row serves both directions: its SQL_TYPE fills the parameter of the query, and the two
    // texts receive the columns found.
    constexpr Field kType[] = {ks::repository::Integer(offsetof(TypeRow, SQL_TYPE))};
    constexpr Field kNames[] = {ks::repository::Text(offsetof(TypeRow, TYPE_NAME), 256),
                                ks::repository::Text(offsetof(TypeRow, CREATE_PARAMS), 256)};
    std::set<std::int32_t> tried;
    // Ends at type 0 or at the first type seen before: 9 goes to 91, 11 and 93, and the return to
    // 11 stops it.
    for (std::int32_t type = column.SQL_TYPE; type != 0 && tried.insert(type).second;
         type = SubstituteOf(type)) {
        TypeRow row{};
        row.SQL_TYPE = type;
        if (!ks::repository::FetchOne(queue, work,
                                      R"(SELECT "TYPE_NAME", "CREATE_PARAMS" FROM "TYPES" )"
                                      R"(WHERE "SQL_TYPE" = ?)",
                                      &row, sizeof row, kType, kNames)) {
            continue;
        }
        const std::string params = row.CREATE_PARAMS;
        // Floating-point items have no digits: their type takes none.
        if (IsBlank(row.CREATE_PARAMS) || column.PRECISION <= 0) {
            return row.TYPE_NAME;
        }
        // A comma in CREATE_PARAMS means the type takes two numbers. Precision 9 and scale 2 with
        // the type name DECIMAL give "DECIMAL(9, 2)"; without a comma, precision 30 with CHAR
        // gives "CHAR(30)". The numbers are the column's own, even for a substitute type.
        if (params.find(',') != std::string::npos) {
            return std::string(row.TYPE_NAME) + "(" + std::to_string(column.PRECISION) + ", " +
                   std::to_string(column.SCALE) + ")";
        }
        return std::string(row.TYPE_NAME) + "(" + std::to_string(column.PRECISION) + ")";
    }
    // No message is registered here for a type without a match, so the caller has to test for the
    // empty text.
    return {};
}

void WriteText(DBCHANDLE queue, KSHANDLE stream, const std::string& text) {
    if (ks_stputs_s(text.c_str(), stream) < 0) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "the script could not be written");
    }
}

TLMDB_TABLE_S TableRecord(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* schema,
                          const char* table) {
    TLMDB_TABLE_S record{};
    // A null schema is treated like an empty one, as std::string must not be built from a null
    // pointer.
    const std::string schema_name = schema != nullptr ? schema : "";
    ks::library::PutText(queue, record.SCHEMA_NAME, schema_name, "schema name");
    ks::library::PutText(queue, record.TABLE_NAME,
                         StoredTableName(queue, repository, schema_name, table), "table name");
    return record;
}

void NoColumns(DBCHANDLE queue, const TLMDB_TABLE_S& table) {
    const std::string schema = table.SCHEMA_NAME;
    const std::string reason = "the table " + (schema.empty() ? "" : schema + ".") +
                               table.TABLE_NAME + " has no columns in the repository";
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
}

}  // namespace ks::defgen
