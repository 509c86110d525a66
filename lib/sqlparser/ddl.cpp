// CREATE TABLE and DROP TABLE. Every decision is taken on the current token,
// and a missing token is reported as "<name> missing before <token>".
#include <array>
#include <charconv>
#include <climits>
#include <string>
#include <string_view>

#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

namespace {

// Reads CREATE TABLE and DROP TABLE from the token stream into statement trees, with one parser
// method per grammar rule. CreateTable and DropTable build the root and pass the current token
// down to DdlTableName and ColumnElement. ColumnElement hands over to ColumnDefinition or
// TableConstraint, and these use DataType, Compression and ColumnNameList for their parts. The
// token position is the shared state: a method starts on the first token of its form and moves
// past what it accepts, so the calls must follow the order of the SQL text. The entry functions at
// the end pass the wanted method to RunStatement, which creates the parser.
struct FileTypeName {
    std::string_view name;
    int code;
};

// Compared exactly, case included.
constexpr std::array kFileTypes{
    FileTypeName{"MF", 1},     FileTypeName{"CAR", 3},     FileTypeName{"MBP-1K", 4},
    FileTypeName{"MBP-4K", 5}, FileTypeName{"BTRIEVE", 6}, FileTypeName{"C-ISAM", 7},
    FileTypeName{"D-ISAM", 8}, FileTypeName{"VSAM", 9},    FileTypeName{"BKS", 10},
    FileTypeName{"TEMP", 11},
};

}  // namespace

// CREATE TABLE table-name "(" column-element {"," column-element} ")"
// [ON EXISTING FILE]. The last clause describes a file that is there
// instead of making one; its two words are no keywords of their own.
SQL_PARSE_TREE_S* Parser::CreateTable() {
    ddl_ = true;
    SQL_PARSE_TREE_S* tree = NewTree(SQL_TREE_CREATE_TABLE);
    auto* create = New<DDCREATETABLETREE_S>();
    // The node is hooked into the tree before it is filled, so the early return further down still
    // hands back whatever was read up to then.
    tree->data.createtable = create;
    Advance();
    Consume(DBC_KW_TABLE);
    create->qualifiedname = DdlTableName();
    Consume(DBC_TOKEN_LEFT_PAREN);
    create->colelements = NewList<DDCOLELEMENT_S*>();
    // The first element is read outside the loop because the list needs at least one. CREATE TABLE
    // t () therefore ends in the "Missing column element" message, as ")" starts neither a column
    // nor a constraint.
    Append(create->colelements, ColumnElement());
    while (Is(DBC_TOKEN_COMMA)) {
        Advance();
        Append(create->colelements, ColumnElement());
    }
    // The ON clause is looked at only once the closing parenthesis was really there, so a broken
    // column list does not lead on to a second clause.
    if (Consume(DBC_TOKEN_RIGHT_PAREN) && Is(DBC_KW_ON)) {
        Advance();
        // Both words are compared as text and in this order. ON EXISTING without FILE stops with
        // "FILE missing before", and the flag below is not set.
        for (std::string_view word : {"EXISTING", "FILE"}) {
            if (!IsWord(word)) {
                Error(std::string(word) + " missing before ");
                return tree;
            }
            Advance();
        }
        create->existing = 1;
    }
    return tree;
}

// DROP TABLE table-name.
SQL_PARSE_TREE_S* Parser::DropTable() {
    ddl_ = true;
    SQL_PARSE_TREE_S* tree = NewTree(SQL_TREE_DROP_TABLE);
    auto* drop = New<DDDROPTABLETREE_S>();
    tree->data.droptable = drop;
    Advance();
    Consume(DBC_KW_TABLE);
    drop->qualifiedname = DdlTableName();
    return tree;
}

// Reuses the name rule of the other statements and moves its three parts into the node type that
// the DDL trees carry. The result of TableName is read at once, so it must be a node even when the
// name was faulty.
DDQUALIFIEDTABLENAME_S* Parser::DdlTableName() {
    const DMQUALIFIEDTABLENAME_S* name = TableName();
    auto* table = New<DDQUALIFIEDTABLENAME_S>();
    table->catalog = name->catalog;
    table->schema = name->schema;
    table->name = name->name;
    return table;
}

// Tells a column from a table constraint by the first token alone. The type field says which union
// member is valid: 1 for coldef, 2 for tableconst. A new constraint keyword needs a case here as
// well as in TableConstraint, whose default branch counts on this list.
DDCOLELEMENT_S* Parser::ColumnElement() {
    if (IsName()) {
        auto* element = New<DDCOLELEMENT_S>();
        element->type = 1;
        element->data.coldef = ColumnDefinition();
        return element;
    }
    switch (Type()) {
        case DBC_KW_DATA:
        case DBC_KW_DUPLICATE:
        case DBC_KW_FILENAME:
        case DBC_KW_FILETYPE:
        case DBC_KW_PRIMARY:
        case DBC_KW_UNIQUE: {
            auto* element = New<DDCOLELEMENT_S>();
            element->type = 2;
            element->data.tableconst = TableConstraint();
            return element;
        }
        default:
            Error("Missing column element before ");
            return nullptr;
    }
}

// column-name data-type {NOT NULL | PRIMARY KEY [compression] | RELATIVE KEY
// | UNIQUE [compression] | DUPLICATE [compression]}.
DDCOLDEFINITION_S* Parser::ColumnDefinition() {
    auto* column = New<DDCOLDEFINITION_S>();
    column->name = Name();
    // Columns accept NULL until NOT NULL is read. Key clauses leave this value alone, so PRIMARY
    // KEY by itself keeps it at 1.
    column->nullable = 1;
    column->datatype = DataType();
    auto key = [&](int keytype, bool compressible) {
        // The compression clause is read before the key types are compared, so its tokens are used
        // up even when the key is then refused, and the loop goes on behind it.
        const int compression = compressible ? Compression() : 0;
        // A column holds one key type, but naming the same one twice is accepted and the later
        // compression wins. UNIQUE UNIQUE COMPRESSED (3) gives a unique key with compression 3,
        // while PRIMARY KEY UNIQUE reports an error and stays primary.
        if (column->keytype != DD_KEY_NONE && column->keytype != keytype) {
            ErrorWith("Multiple key types specified for a column ",
                      column->name != nullptr ? column->name : "");
            return;
        }
        column->keytype = keytype;
        column->compression = compression;
    };
    // Clauses may come in any order. The first token that starts none of them ends the column and
    // is left for CreateTable, which expects a comma or a closing parenthesis there.
    for (;;) {
        switch (Type()) {
            case DBC_KW_NOT:
                Advance();
                Consume(DBC_KW_NULL);
                column->nullable = 0;
                continue;
            case DBC_KW_PRIMARY:
                Advance();
                Consume(DBC_KW_KEY);
                key(DD_KEY_PRIMARY, true);
                continue;
            case DBC_KW_RELATIVE:
                Advance();
                Consume(DBC_KW_KEY);
                // COMPRESSED is not read after a relative key. If it follows, it ends the column
                // and CreateTable then reports the missing parenthesis.
                key(DD_KEY_RELATIVE, false);
                continue;
            case DBC_KW_UNIQUE:
                Advance();
                key(DD_KEY_UNIQUE, true);
                continue;
            case DBC_KW_DUPLICATE:
                Advance();
                key(DD_KEY_DUPLICATE, true);
                continue;
            default:
                return column;
        }
    }
}

// Fills one constraint node, with type telling which of the other fields count. It must be entered
// on one of the six keywords that ColumnElement lists.
DDTABLECONSTRAINT_S* Parser::TableConstraint() {
    auto* constraint = New<DDTABLECONSTRAINT_S>();
    // Table keys name their columns in parentheses before the optional compression, as in UNIQUE
    // (a, b) COMPRESSED (2), so the list has to be read first.
    auto key = [&](int keytype) {
        constraint->type = DD_CONSTRAINT_KEY;
        constraint->keytype = keytype;
        constraint->colidlist = ColumnNameList();
        constraint->compression = Compression();
    };
    switch (Type()) {
        case DBC_KW_DATA:
            Advance();
            constraint->type = DD_CONSTRAINT_DATA;
            // Compression takes the keyword itself and treats its absence as fine, but after DATA
            // it is required. Consume is called here just to report the missing word; when the
            // word is present it must stay for Compression.
            if (!Is(DBC_KW_COMPRESSED)) {
                Consume(DBC_KW_COMPRESSED);
            }
            constraint->compression = Compression();
            break;
        case DBC_KW_PRIMARY:
            Advance();
            Consume(DBC_KW_KEY);
            key(DD_KEY_PRIMARY);
            break;
        case DBC_KW_UNIQUE:
            Advance();
            key(DD_KEY_UNIQUE);
            break;
        case DBC_KW_DUPLICATE:
            Advance();
            key(DD_KEY_DUPLICATE);
            break;
        case DBC_KW_FILENAME:
            Advance();
            constraint->type = DD_CONSTRAINT_FILENAME;
            if (Is(DBC_TOKEN_CHARACTER_LITERAL)) {
                // The name is taken from the current token, so the copy has to be made before
                // Advance.
                constraint->filename = CopyText(Current());
                Advance();
            } else {
                Consume(DBC_TOKEN_CHARACTER_LITERAL);
            }
            break;
        default:  // FILETYPE
            Advance();
            constraint->type = DD_CONSTRAINT_FILETYPE;
            if (Is(DBC_TOKEN_CHARACTER_LITERAL)) {
                const std::string_view text = Current().Text();
                for (const FileTypeName& entry : kFileTypes) {
                    if (entry.name == text) {
                        constraint->filetype = entry.code;
                    }
                }
                // Zero means that no table entry matched. This depends on the field being 0 in a
                // fresh node and on no entry in kFileTypes using code 0.
                if (constraint->filetype == 0) {
                    ErrorWith("Illegal file type ", text);
                }
                Advance();
            } else {
                Consume(DBC_TOKEN_CHARACTER_LITERAL);
            }
            break;
    }
    return constraint;
}

// The sqltype numbers agree with the ODBC type codes, such as 12 for VARCHAR and -7 for BIT. Types
// with a length read it from the text; the others get a fixed precision, for instance 10 for
// INTEGER.
DDDATATYPE* Parser::DataType() {
    auto* type = New<DDDATATYPE>();
    auto sized = [&](int sqltype) {
        type->sqltype = sqltype;
        Advance();
        Consume(DBC_TOKEN_LEFT_PAREN);
        type->precision = UnsignedNumber();
        Consume(DBC_TOKEN_RIGHT_PAREN);
    };
    auto fixed = [&](int sqltype, long precision) {
        type->sqltype = sqltype;
        type->precision = precision;
        Advance();
    };
    switch (Type()) {
        case DBC_KW_CHAR:
            sized(1);
            break;
        case DBC_KW_VARCHAR:
            sized(12);
            break;
        case DBC_KW_LONGVARCHAR:
            sized(-1);
            break;
        case DBC_KW_BINARY:
            sized(-2);
            break;
        case DBC_KW_VARBINARY:
            sized(-3);
            break;
        case DBC_KW_LONGVARBINARY:
            sized(-4);
            break;
        case DBC_KW_DECIMAL:
        case DBC_KW_NUMERIC: {
            // The keyword must be tested before Advance, since both spellings share the rest of
            // the branch. Precision and scale are both required: DECIMAL(10,2) stores 10 and 2,
            // while DECIMAL(10) reports a missing comma.
            type->sqltype = Is(DBC_KW_DECIMAL) ? 3 : 2;
            Advance();
            Consume(DBC_TOKEN_LEFT_PAREN);
            type->precision = UnsignedNumber();
            Consume(DBC_TOKEN_COMMA);
            const long scale = UnsignedNumber();
            // The scale field is an unsigned short, so a value such as 70000 is refused here
            // instead of being cut down by the cast.
            if (scale > USHRT_MAX) {
                Error("Expression outside valid range", false);
            } else {
                type->scale = static_cast<unsigned short>(scale);
            }
            Consume(DBC_TOKEN_RIGHT_PAREN);
            break;
        }
        case DBC_KW_BIT:
            fixed(-7, 1);
            break;
        case DBC_KW_INTEGER:
            fixed(4, 10);
            break;
        case DBC_KW_SMALLINT:
            fixed(5, 5);
            break;
        case DBC_KW_TINYINT:
            fixed(-6, 3);
            break;
        case DBC_KW_DOUBLE:
            fixed(8, 0);
            // The lambda has already moved past DOUBLE, so this looks at the following token.
            // DOUBLE and DOUBLE PRECISION give the same type.
            if (Is(DBC_KW_PRECISION)) {
                Advance();
            }
            break;
        case DBC_KW_FLOAT:
            fixed(6, 0);
            break;
        case DBC_KW_REAL:
            fixed(7, 0);
            break;
        case DBC_KW_DATE:
            fixed(9, 0);
            break;
        case DBC_KW_TIME:
            fixed(10, 0);
            break;
        case DBC_KW_TIMESTAMP:
            fixed(11, 0);
            break;
        default:
            Error("Illegal data type ");
            break;
    }
    return type;
}

// COMPRESSED "(" unsigned-integer ")", or 0 when absent.
int Parser::Compression() {
    if (!Is(DBC_KW_COMPRESSED)) {
        return 0;
    }
    Advance();
    Consume(DBC_TOKEN_LEFT_PAREN);
    const long number = UnsignedNumber();
    Consume(DBC_TOKEN_RIGHT_PAREN);
    if (number > INT_MAX) {
        Error("Expression outside valid range", false);
        return 0;
    }
    return static_cast<int>(number);
}

// An unsigned integer read as a decimal number; one that does not fit is an
// error, never a cut value.
long Parser::UnsignedNumber() {
    if (!Is(DBC_TOKEN_UNSIGNED_INTEGER)) {
        // The token is known to be wrong here, so Consume serves to report it, and callers go on
        // with 0.
        Consume(DBC_TOKEN_UNSIGNED_INTEGER);
        return 0;
    }
    const std::string_view text = Current().Text();
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Both tests are needed. A number above 2147483647 sets the error code, while text with a
    // tail, such as 12x, converts without error but stops before the end. In that second case
    // number already holds 12, hence the reset to 0.
    if (error != std::errc() || end != text.data() + text.size()) {
        Error("Expression outside valid range", false);
        number = 0;
    }
    Advance();
    return number;
}

// Reads a parenthesised list of at least one column name and keeps the names in the order written.
NodeList<const char*>* Parser::ColumnNameList() {
    auto* names = NewList<const char*>();
    Consume(DBC_TOKEN_LEFT_PAREN);
    Append(names, Name());
    while (Is(DBC_TOKEN_COMMA)) {
        Advance();
        Append(names, Name());
    }
    Consume(DBC_TOKEN_RIGHT_PAREN);
    return names;
}

}  // namespace ks::sql::parser

using ks::sql::parser::Parser;
using ks::sql::parser::RunStatement;

// The heap argument is ignored. The result is null when the context or its token list is missing.
SQL_PARSE_TREE_S* DDParseCreateTableS(DBCHANDLE hMsgQueue, KSHEAP /*Heap*/,
                                      DM_PARSE_CONTEXT_S* Parse) {
    return RunStatement(hMsgQueue, Parse, &Parser::CreateTable);
}

SQL_PARSE_TREE_S* DDParseDropTableS(DBCHANDLE hMsgQueue, KSHEAP /*Heap*/,
                                    DM_PARSE_CONTEXT_S* Parse) {
    return RunStatement(hMsgQueue, Parse, &Parser::DropTable);
}
