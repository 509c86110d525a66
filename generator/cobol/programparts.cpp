// What both file-I/O program variants share: names, the TBL/RDF text, literals, driver block.
#include "generator/cobol/programparts.h"

#include <algorithm>

#include "generator/cobol/connectstring.h"
#include "generator/cobol/mapping/columnlayout.h"
#include "generator/cobol/names/cobolname.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobolgen {

namespace {

// Makes the names and text pieces the file-I/O programs are built from, and reads one object's
// layout out of the work tables. ProgramNames gives each table a number such that its names clash
// with none declared before, and TableName, NamesOf and FileSpecification turn that number into
// names. They must be given the same number for one table, or the program would refer to names and
// a record-definition file that do not exist. ReadObjectLayout opens a work connection, copies
// columns and keys into plain structures and closes it again.
constexpr std::size_t kLiteralPiece = 40;
constexpr std::size_t kRdfNameCut = 100;
// KSCOBFH-KEYS and KSCOBFH-COMPONENTS have two digits.
constexpr int kMostNumberedItems = 99;

}  // namespace

// The suffix survives whole and the table's part gives way: a table name of 31 letters with number
// 2 and "-STATUS" gets the 9-character suffix "-2-STATUS", so 21 letters of the table's name
// remain within the 30 allowed.
std::string TableName(const ObjectRow& object, std::string_view suffix, int number) {
    const std::string_view table = object.object_name;
    if (number > 1) {
        // The number before the suffix, both whole: every number gives
        // names of its own, however long the table's name.
        return MakeCobolName(table.substr(0, kCutBeforeSuffix),
                             "-" + std::to_string(number) + std::string(suffix));
    }
    return MakeCobolName(suffix.empty() ? table : table.substr(0, kCutBeforeSuffix), suffix);
}

ObjectNames NamesOf(const ObjectRow& object, int number) {
    return {TableName(object, "", number), TableName(object, "-FILE-NAME", number),
            TableName(object, "-STATUS", number), TableName(object, "-RECORD", number),
            number > 1 ? TableName(object, "", number)
                       : MakeCobolName(std::string_view(object.object_name).substr(0, kRdfNameCut))};
}

std::string FileSpecification(const ObjectRow& object, const std::string& connect_string,
                              bool always_separator, int number) {
    std::string table = object.schema_name.empty() ? object.object_name
                                                   : object.schema_name + "." + object.object_name;
    // The schema goes into TBL only. Tables of the same name in two schemas therefore need
    // different numbers to get different files, as in CUST.rdf and CUST-2.rdf.
    std::string file_spec =
        "TBL=" + AttributeValue(table) + ";RDF=" + NamesOf(object, number).rdf + ".rdf";
    const std::string connection = WithoutPassword(connect_string);
    // With always_separator and no connection string the text ends in a bare ";".
    if (!connection.empty() || always_separator) {
        file_spec += ";" + connection;
    }
    return file_spec;
}

std::vector<std::string> LiteralPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        const std::size_t width = c == '"' ? 2 : 1;
        // A double quote counts as two characters. After 39 plain characters it would make 41, so
        // the piece is closed at 39 and the doubled quote opens the next one whole.
        if (piece.size() + width > kLiteralPiece) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += c;
        if (c == '"') {
            piece += c;
        }
    }
    // The last piece is usually shorter than the limit; empty text yields no piece at all.
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool HoldsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented letters would count as control characters.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

void WriteSpecificationLiterals(DBCHANDLE queue, const ObjectRow& object,
                                const std::string& file_spec, std::string_view indent,
                                std::string& out) {
    if (HoldsControlCharacter(file_spec)) {
        const std::string reason = "The file specification of table " + object.object_name +
                                   " holds a control character; no COBOL literal can carry it";
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
        return;
    }
    for (const std::string& piece : LiteralPieces(file_spec)) {
        out += std::string(indent) + "\"" + piece + "\"\n";
    }
}

void WriteDriverBlock(DBCHANDLE queue, PDBSCONNECTION_S source, const GeneratorSettings& settings,
                      std::string& out) {
    if (settings.IncludeDriverInfo == 0 || source == nullptr) {
        return;
    }
    PDBSINFO_S info = DBSGetConnectInfoS(queue, source);
    if (info == nullptr) {
        return;
    }
    // Building a std::string from a null pointer is undefined, so a missing value becomes empty
    // text and its line is still written.
    auto text = [](const KSCHAR_T* value) { return std::string(value != nullptr ? value : ""); };
    // Six blanks put the asterisk in column 7, which marks a comment line in fixed-format COBOL.
    out += "      * DBMS Name:      " + text(info->dbmsname) + "\n";
    out += "      * DBMS Version:   " + text(info->dbmsversion) + "\n";
    out += "      * Driver Name:    " + text(info->drivername) + "\n";
    out += "      * Driver Version: " + text(info->driverversion) + "\n";
    out += "      * Driver ODBC Version: " + text(info->driverodbcversion) + "\n";
}

ObjectLayout ReadObjectLayout(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                              const GeneratorSettings& settings, bool with_keys,
                              const std::set<std::string>& taken) {
    ObjectLayout layout;
    PDBSCONNECTION_S work = LoadObjectLayout(queue, source, object, settings.LongVarCharLength,
                                             settings.LongVarBinaryLength, with_keys, taken);
    // Without a work connection the caller gets an empty layout with record length 0, and there is
    // nothing to close.
    if (work == nullptr) {
        return layout;
    }
    // Filled while the columns are listed and used below to give key components the data names
    // their columns got, which may differ from what MakeCobolName alone would return.
    std::map<std::string, std::string> data_names;
    ListColumns(queue, work, [&](const ColumnLayout& column) {
        layout.columns.push_back(column);
        data_names.emplace(column.column_name, column.data_name);
        return 1;
    });
    layout.record_length = RecordLength(queue, work);
    if (with_keys) {
        ListKeys(queue, work, [&](const KeyRow& key) {
            layout.keys.push_back(key);
            return 1;
        });
        // Components are read in a second pass over the collected keys, stored under each key's
        // sequence. A key for which no component is reported gets no entry in key_data_names.
        for (const KeyRow& key : layout.keys) {
            ListComponents(queue, work, key.sequence, [&](const ComponentRow& component) {
                auto found = data_names.find(component.column_name);
                layout.key_data_names[key.sequence].push_back(
                    found != data_names.end() ? found->second : MakeCobolName(component.column_name));
                return 1;
            });
        }
        ListKeyColumns(queue, work, [&](const ColumnLayout& column) {
            layout.key_columns.push_back(column);
            return 1;
        });
    }
    CloseWorkConnection(work);
    return layout;
}

namespace {

// The null characters keep neighbouring parts from running together: catalog "ab" with schema "c"
// would otherwise give the same key as "a" with "bc".
std::string ObjectKey(const ObjectRow& object) {
    return object.catalog_name + '\0' + object.schema_name + '\0' + object.object_name + '\0' +
           object.object_type;
}

// The names table `object` numbered `number` declares.
std::vector<std::string> DeclaredNames(const ObjectRow& object, int number, bool micro_focus) {
    std::vector<std::string> names;
    for (std::string_view suffix : {"", "-FILE-NAME", "-STATUS", "-RECORD"}) {
        names.push_back(TableName(object, suffix, number));
    }
    if (micro_focus) {
        return names;
    }
    for (std::string_view suffix :
         {"-DESC", "-HEADER", "-KEYS", "-COMPONENTS", "-OPEN", "-READ", "-CLOSE"}) {
        names.push_back(TableName(object, suffix, number));
    }
    // Keys and components are numbered in two digits; the writer makes
    // their names with the period that ends their line.
    for (int n = 1; n <= kMostNumberedItems; ++n) {
        for (const char* item : {"-KEY-", "-COMP-"}) {
            // The period takes part in the length limit, so it must be in the suffix here too:
            // "-KEY-7." leaves 23 characters for the table's name, where "-KEY-7" would leave 24
            // and give another name.
            std::string name = TableName(object, item + std::to_string(n) + ".", number);
            if (name.ends_with('.')) {
                name.pop_back();
            }
            names.push_back(std::move(name));
        }
    }
    return names;
}

}  // namespace

ProgramNames::ProgramNames(const std::vector<ObjectRow>& objects, bool micro_focus) {
    if (micro_focus) {
        declared_ = {"SET-FILE-NAMES", "OPEN-FILES", "CLOSE-FILES", "FINISH", "BYTE-1", "BYTE-2"};
    } else {
        declared_ = {"KSCOBFH-OPERATION",    "KSCOBFH-VERSION",        "KSCOBFH-FILE-NAME",
                     "KSCOBFH-HANDLE",       "KSCOBFH-MIN-RECLEN",     "KSCOBFH-MAX-RECLEN",
                     "KSCOBFH-ORGANIZATION", "KSCOBFH-KEYS",           "KSCOBFH-STATUS",
                     "KSCOBFH-LOCK-MODE",    "KSCOBFH-KEY-ID",         "KSCOBFH-RECORDING-MODE",
                     "KSCOBFH-ACCESS-MODE",  "KSCOBFH-LOCK-WAIT",      "KSCOBFH-LANGUAGE",
                     "KSCOBFH-COMPONENTS",   "KSCOBFH-UNIQUE",         "KSCOBFH-OFFSET",
                     "KSCOBFH-LENGTH",       "KSCOBFH-TYPE"};
    }
    std::set<std::string> rdf_names;
    for (const ObjectRow& object : objects) {
        // Tries 1, 2, 3 and so on until the whole set of names is free, so that one number serves
        // all names of a table. Earlier objects in the list win: after "cust" has declared
        // CUST-STATUS, the table "cust_status" fails with 1 and becomes CUST-STATUS-2. Reordering
        // the objects can therefore change the names.
        for (int number = 1;; ++number) {
            const std::vector<std::string> names = DeclaredNames(object, number, micro_focus);
            const std::string rdf = NamesOf(object, number).rdf;
            const bool free =
                rdf_names.count(rdf) == 0 &&
                std::none_of(names.begin(), names.end(),
                             [&](const std::string& name) { return declared_.count(name) != 0; });
            if (free) {
                numbers_[ObjectKey(object)] = number;
                declared_.insert(names.begin(), names.end());
                rdf_names.insert(rdf);
                break;
            }
        }
    }
}

int ProgramNames::NumberOf(const ObjectRow& object) const {
    const auto found = numbers_.find(ObjectKey(object));
    // An object that was not in the constructor's list is treated as number 1.
    return found != numbers_.end() ? found->second : 1;
}

std::string UniqueName(const std::string& name, std::set<std::string>& taken) {
    std::string unique = name;
    for (int n = 2; taken.count(unique) != 0; ++n) {
        // Each try starts from the name given, not from the last try: with CUST and CUST-2 taken
        // the result is CUST-3. A 30-letter name keeps 28 letters before "-2".
        unique = MakeCobolName(std::string_view(name).substr(0, kCutBeforeSuffix),
                               "-" + std::to_string(n));
    }
    taken.insert(unique);
    return unique;
}

}  // namespace ks::cobolgen
