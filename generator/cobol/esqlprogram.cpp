// The embedded-SQL program: DECLARE TABLE, host variables, connect procedure, sample sections.
#include "generator/cobol/esqlprogram.h"

#include <algorithm>
#include <set>

#include "generator/cobol/connectstring.h"
#include "generator/cobol/mapping/recordfield.h"
#include "generator/cobol/names/cobolname.h"
#include "generator/cobol/programparts.h"
#include "generator/cobol/runsteps.h"
#include "generator/cobol/sqlscript.h"
#include "generator/cobol/uniquekey.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobolgen {

namespace {

constexpr std::size_t kHostNameCut = 200;
constexpr std::size_t kSectionNameCut = 199;
constexpr std::size_t kHostWidth = 20;
const std::string kIndent(15, ' ');

// A column of an object with its host variable and indicator.
struct HostColumn {
    SourceColumn column;
    std::string host;
    std::string indicator;  // empty when the column is not nullable
};

struct EsqlObject {
    ObjectRow object;
    std::vector<HostColumn> columns;
    std::vector<std::string> key;  // column names of its key (UniqueKeyColumns)
    int number = 1;                // of its sections' names (SectionName)
};

constexpr std::string_view kSectionKinds[] = {"INSERT-", "UPDATE-", "DELETE-", "SELECT-",
                                              "CURSOR-"};

// The name of a sample section of `object`: the kind and the table's
// name, with "-2", "-3" ... (`number`) where an earlier table has that
// name (tables of one name in two schemas).
std::string SectionName(std::string_view kind, const ObjectRow& object, int number) {
    const std::string name = (std::string(kind) + object.object_name).substr(0, kSectionNameCut);
    return number == 1 ? MakeCobolName(name) : MakeCobolName(name, "-" + std::to_string(number));
}

// The names the program declares besides its host variables: the SQL
// communication area's and the sample sections' (a data name may not be a
// procedure name either); each entry's sections numbered so that no two
// tables' sections share a name.
std::set<std::string> EsqlProgramNames(std::vector<EsqlObject>& entries) {
    std::set<std::string> names = {"SQLCA",    "SQLCAID",  "SQLCABC",  "SQLCODE",  "SQLERRM",
                                   "SQLERRML", "SQLERRMC", "SQLERRP",  "SQLERRD",  "SQLWARN",
                                   "SQLWARN0", "SQLWARN1", "SQLWARN2", "SQLWARN3", "SQLWARN4",
                                   "SQLWARN5", "SQLWARN6", "SQLWARN7", "SQLWARN8", "SQLWARN9",
                                   "SQLWARNA", "SQLSTATE"};
    for (EsqlObject& entry : entries) {
        for (;; ++entry.number) {
            std::vector<std::string> sections;
            for (std::string_view kind : kSectionKinds) {
                sections.push_back(SectionName(kind, entry.object, entry.number));
            }
            if (std::none_of(sections.begin(), sections.end(),
                             [&](const std::string& name) { return names.count(name) != 0; })) {
                names.insert(sections.begin(), sections.end());
                break;
            }
        }
    }
    return names;
}

// The columns of every object, their host variable names unique over the
// whole program and against its own names (a later column of the same
// name gets "-2", "-3" ...).
std::vector<EsqlObject> ReadObjects(DBCHANDLE queue, PDBSCONNECTION_S source,
                                    const std::vector<ObjectRow>& objects) {
    std::vector<EsqlObject> read;
    for (const ObjectRow& object : objects) {
        read.push_back(EsqlObject{object, {}, {}, 1});
    }
    std::set<std::string> names = EsqlProgramNames(read);
    const bool failed_before = DBCGetMsgCodeS(queue) < 0;
    for (EsqlObject& entry : read) {
        const ObjectRow& object = entry.object;
        ReadSourceColumns(queue, source, object.catalog_name, object.schema_name,
                          object.object_name, [&](const SourceColumn& column) {
                              const std::string_view name =
                                  std::string_view(column.column_name).substr(0, kHostNameCut);
                              // The host variable and its indicator both free.
                              std::string host, indicator;
                              for (int n = 1;; ++n) {
                                  host = n == 1 ? MakeCobolName(name)
                                                : MakeCobolName(name, "-" + std::to_string(n));
                                  indicator = column.nullable != 0 ? MakeCobolName(host, "-IND")
                                                                   : std::string();
                                  if (names.count(host) == 0 &&
                                      (indicator.empty() || names.count(indicator) == 0)) {
                                      break;
                                  }
                              }
                              names.insert(host);
                              if (!indicator.empty()) {
                                  names.insert(indicator);
                              }
                              entry.columns.push_back({column, host, indicator});
                              return 1;
                          });
        ColumnsFound(queue, object, entry.columns.size());
        // A source that fails says so once: the run ends with its error.
        if (!failed_before && DBCGetMsgCodeS(queue) < 0) {
            break;
        }
        entry.key = UniqueKeyColumns(queue, source, object);
    }
    return read;
}

// The characters of a date, time or timestamp as text (with its fraction
// of a second), however few the driver reports: some report a size of 0
// for a DATE, which would give a host variable of no characters.
std::int32_t TextSize(const SourceColumn& column) {
    constexpr std::int16_t kMostFractionDigits = 9;  // nanoseconds
    const std::int16_t digits = std::min(column.decimal_digits, kMostFractionDigits);
    const std::int32_t fraction = digits > 0 ? digits + 1 : 0;
    switch (column.data_type) {
        case 9:
        case 91:
            return std::max(column.column_size, 10);
        case 10:
        case 92:
            return std::max(column.column_size, 8 + fraction);
        case 11:
        case 93:
            return std::max(column.column_size, 19 + fraction);
        default:
            return column.column_size;
    }
}

std::string HostPicture(const SourceColumn& column, const GeneratorSettings& settings) {
    const auto size = column.column_size;
    const auto digits = column.decimal_digits;
    switch (column.data_type) {
        case -7:
            return "PIC S9(1) COMP-5.\n";
        case -6:
            return "PIC S9(2) COMP-5.\n";
        case 5:
            return "PIC S9(4) COMP-5.\n";
        case 4:
            return "PIC S9(9) COMP-5.\n";
        case 2:
        case 3:
            if (size >= 19) {
                return "PIC X(" + std::to_string(size + 2) + ").\n";
            }
            return (digits == size ? std::string("PIC ")
                                   : "PIC S9(" + std::to_string(size - digits) + ")") +
                   (digits == 0 ? std::string(".\n") : "V9(" + std::to_string(digits) + ").\n");
        case 6:
        case 8:
            return "COMP-2.\n";
        case 7:
            return "COMP-1.\n";
        case -1:
        case -10:
            return "PIC X(" + std::to_string(settings.LongVarCharLength) + ").\n";
        case -4:
            return "PIC X(" + std::to_string(settings.LongVarBinaryLength) + ").\n";
        default:
            return "PIC X(" + std::to_string(TextSize(column)) + ").\n";
    }
}

void WriteDeclareTable(DBCHANDLE queue, PDBSCONNECTION_S work, const EsqlObject& entry,
                       const GeneratorSettings& settings, const std::string& q, std::string& out) {
    const ObjectRow& object = entry.object;
    if (!settings.SchemaName.empty()) {
        out += "       EXEC SQL DECLARE " + QuotedName(settings.SchemaName, q) + ".";
    } else if (!object.schema_name.empty()) {
        out += "       EXEC SQL DECLARE  " + QuotedName(object.schema_name, q) + ".";
    } else {
        out += "       EXEC SQL DECLARE ";
    }
    out += QuotedName(object.object_name, q) + " TABLE (";
    ColumnDefinitionContext context{q, std::string(9, ' '), kHostWidth, true};
    for (const HostColumn& column : entry.columns) {
        WriteColumnDefinition(queue, work, context, column.column, out);
    }
    out += "\n       )\n       END-EXEC\n\n";
}

void WriteHostVariables(const EsqlObject& entry, const GeneratorSettings& settings,
                        std::string& out) {
    out += "\n      *** Table: " + entry.object.object_name + " ***\n";
    for (const HostColumn& column : entry.columns) {
        out += "       01 " + Padded(column.host + " ", kHostWidth) +
               HostPicture(column.column, settings);
        if (!column.indicator.empty()) {
            out +=
                "       01 " + Padded(column.indicator + " ", kHostWidth) + "PIC S9(4) COMP-5.\n";
        }
    }
}

std::string TableReference(const ObjectRow& object) {
    const std::string table = QuotedName(object.object_name, "\"");
    return object.schema_name.empty() ? table : QuotedName(object.schema_name, "\"") + "." + table;
}

std::string ColumnList(const EsqlObject& entry) {
    std::string out;
    for (std::size_t i = 0; i < entry.columns.size(); ++i) {
        out += (i != 0 ? ",\n" : "\n") + kIndent +
               QuotedName(entry.columns[i].column.column_name, "\"");
    }
    return out;
}

std::string HostList(const EsqlObject& entry) {
    std::string out;
    for (std::size_t i = 0; i < entry.columns.size(); ++i) {
        const HostColumn& column = entry.columns[i];
        out += (i != 0 ? ",\n" : "\n") + kIndent + ":" + column.host;
        if (!column.indicator.empty()) {
            out += " :" + column.indicator;
        }
    }
    return out;
}

// The condition of the sample UPDATE and DELETE: the object's unique key
// equal to its host variables. Without a key the condition is left for the
// user to write, as text no precompiler takes, so that a sample never
// changes every row of the table.
std::string KeyCondition(const EsqlObject& entry) {
    std::string out;
    for (const std::string& key : entry.key) {
        const auto column =
            std::find_if(entry.columns.begin(), entry.columns.end(),
                         [&](const HostColumn& c) { return c.column.column_name == key; });
        if (column == entry.columns.end()) {
            out.clear();  // a key of columns the catalog does not list: no key
            break;
        }
        out += (out.empty() ? "\n             WHERE " : "\n               AND ") +
               QuotedName(key, "\"") + " = :" + column->host;
    }
    return (out.empty() ? "\n             WHERE <Your Conditions>" : out) + "\n";
}

std::string SectionHead(std::string_view kind, const EsqlObject& entry) {
    return "       " + SectionName(kind, entry.object, entry.number) + " SECTION.\n";
}

// The sample sections of one object; its cursor is C<n> for the object's
// place `n` in the selection, so that the cursors of several tables do not
// clash in one program.
void WriteSections(const EsqlObject& entry, std::size_t n, std::string& out) {
    const std::string cursor = "C" + std::to_string(n);
    const ObjectRow& object = entry.object;
    const std::string table = TableReference(object);
    out += "\n      *** SQL Statements for: " + object.object_name + " ***\n";

    out += SectionHead("INSERT-", entry);
    out += "           EXEC SQL INSERT\n";
    out += "             INTO " + table + " (" + ColumnList(entry) + "\n             )\n";
    out += "             VALUES (" + HostList(entry) + "\n             )\n";
    out += "           END-EXEC.\n\n";

    out += SectionHead("UPDATE-", entry);
    out += "           EXEC SQL UPDATE " + table + "\n             SET ";
    for (std::size_t i = 0; i < entry.columns.size(); ++i) {
        const HostColumn& column = entry.columns[i];
        out += (i != 0 ? ",\n" : "\n") + kIndent + QuotedName(column.column.column_name, "\"") +
               " = :" + column.host;
        if (!column.indicator.empty()) {
            out += "\n" + kIndent + "    :" + column.indicator;
        }
    }
    out += KeyCondition(entry);
    out += "           END-EXEC.\n\n";

    out += SectionHead("DELETE-", entry);
    out += "           EXEC SQL DELETE FROM " + table + KeyCondition(entry);
    out += "           END-EXEC.\n\n";

    out += SectionHead("SELECT-", entry);
    out +=
        "           EXEC SQL SELECT" + ColumnList(entry) + "\n             INTO" + HostList(entry);
    out += "\n             FROM " + table + "\n             -- WHERE <Your Conditions>";
    out += "\n           END-EXEC.\n\n";

    out += SectionHead("CURSOR-", entry);
    out += "           EXEC SQL DECLARE " + cursor + " CURSOR FOR\n             SELECT";
    out += ColumnList(entry);
    out += "\n             FROM " + table + "\n             -- WHERE <Your Conditions>";
    out += "\n           END-EXEC\n";
    out += "\n           EXEC SQL OPEN " + cursor + " END-EXEC\n";
    out += "\n           PERFORM UNTIL SQLCODE NOT = 0";
    out += "\n             EXEC SQL FETCH " + cursor + " INTO" + HostList(entry);
    out += "\n             END-EXEC";
    out += "\n           END-PERFORM\n";
    out += "\n           EXEC SQL CLOSE " + cursor + " END-EXEC.\n";
}

// The connection string inside the apostrophes of CONNECT TO: without its
// password, an apostrophe doubled.
std::string ConnectLiteral(const std::string& connect_string) {
    std::string literal;
    for (char c : WithoutPassword(connect_string)) {
        literal += c;
        if (c == '\'') {
            literal += c;
        }
    }
    return literal;
}

}  // namespace

std::string EsqlProgramText(DBCHANDLE queue, PDBSCONNECTION_S source,
                            const GeneratorSettings& settings, const std::string& q,
                            const std::vector<ObjectRow>& objects) {
    const std::vector<EsqlObject> entries = ReadObjects(queue, source, objects);
    std::string out = "      $SET PREPROCESS(SQLODBC) ENDP\n\n";
    WriteDriverBlock(queue, source, settings, out);
    out += "       WORKING-STORAGE SECTION.\n";
    out += "       EXEC SQL INCLUDE SQLCA END-EXEC.\n\n";
    PDBSCONNECTION_S work = ConnectWorkDataSource(queue);
    bool going = true;
    for (std::size_t i = 0; going && i < entries.size(); ++i) {
        going = Step(settings, entries[i].object, true,
                     [&] { WriteDeclareTable(queue, work, entries[i], settings, q, out); });
    }
    CloseWorkConnection(work);
    if (!going) {
        return out;
    }
    out += "       EXEC SQL BEGIN DECLARE SECTION END-EXEC\n";
    for (const EsqlObject& entry : entries) {
        if (!Step(settings, entry.object, true,
                  [&] { WriteHostVariables(entry, settings, out); })) {
            return out;
        }
    }
    out += "\n       EXEC SQL END DECLARE SECTION END-EXEC\n\n";
    out += "       PROCEDURE DIVISION.\n";
    if (settings.TargetCompiler == kMicroFocusCompiler) {
        out += "           CALL \"ESQLRUN32\".\n";
    }
    out += "           EXEC SQL CONNECT\n";
    out += "             TO '" + ConnectLiteral(settings.ConnectString) + "'\n";
    out += "             AS ONE\n";
    out += "           END-EXEC\n\n";
    out += "           EXEC SQL DISCONNECT ONE END-EXEC\n";
    out += "           STOP RUN.\n";
    if (settings.IncludeSqlStatements != 0) {
        out += "\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!Step(settings, entries[i].object, true,
                      [&] { WriteSections(entries[i], i + 1, out); })) {
                return out;
            }
        }
    }
    return out;
}

}  // namespace ks::cobolgen
