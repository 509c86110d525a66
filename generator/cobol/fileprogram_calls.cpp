// The variant of the file-I/O program for other compilers: a descriptor per
// table and calls of "KSCOBFH" with operation codes 1 (open), 18 (read
// next) and 5 (close).
#include "generator/cobol/fileprogram.h"

#include <set>

#include "generator/cobol/mapping/recordfield.h"
#include "generator/cobol/programparts.h"
#include "generator/cobol/runsteps.h"
#include "generator/cobol/worktables/catalogreaders.h"

namespace ks::cobolgen {

namespace {

// Builds a COBOL program text that reads tables through calls of an external file handler.
// CallingProgramText goes over the objects twice, because COBOL wants all of WORKING-STORAGE
// before the PROCEDURE DIVISION: the first pass writes a table's descriptor, keys and record, the
// second its open, read and close paragraphs. The passes meet in the names that one ProgramNames
// gives, so a suffix changed in one must change in the other. The writers append to a single
// string, and a pass that stops early leaves the text so far as the result.
constexpr int kOperationOpen = 1;
constexpr int kOperationReadNext = 18;
constexpr int kOperationClose = 5;
constexpr int kOrganizationSequential = 1;
constexpr int kOrganizationIndexed = 2;
constexpr const char* kEntry = "KSCOBFH";

// Six blanks put the asterisk in column 7, where fixed-form COBOL expects it for a comment line.
// The other literals keep to the same columns: level 01 and paragraph names start in column 8,
// statements in column 12 or later.
constexpr const char* kRule = "      *------------------------------------\n";

// The KSCOBFH- fields recur under the same names in every table's descriptor, so a statement must
// qualify them with OF and the -DESC name. The group is passed to the handler whole, which makes
// the order and PICTURE of its fields part of the call's interface.
void WriteHeader(const ProgramNames& program, const ObjectRow& object, const ObjectLayout& layout,
                 const GeneratorSettings& settings, std::string& out) {
    const std::string length = std::to_string(layout.record_length);
    // The organization follows from the keys alone: without a key it is 1, with one or more it is
    // 2. CallingProgramText makes the same test before it calls WriteKeys.
    const int organization = layout.keys.empty() ? kOrganizationSequential : kOrganizationIndexed;
    out += "\n      *** Table: " + object.object_name + " ***\n";
    out += "       01 " + program.Name(object, "-DESC") + ".\n";
    out += "           05 " + program.Name(object, "-HEADER") + ".\n";
    out += "               10 KSCOBFH-VERSION      PIC 9(2) VALUE 2.\n";
    out += "               10 KSCOBFH-FILE-NAME    PIC X(256).\n";
    out += "               10 KSCOBFH-HANDLE       PIC X(4) VALUE LOW-VALUES.\n";
    // Minimum and maximum are the same length, in keeping with the recording mode "F" below.
    out += "               10 KSCOBFH-MIN-RECLEN   PIC 9(8) VALUE " + length + ".\n";
    out += "               10 KSCOBFH-MAX-RECLEN   PIC 9(8) VALUE " + length + ".\n";
    out += "\n";
    out += "      *-- Organization Values -------------\n";
    out += "      * Sequential:      1\n";
    out += "      * Indexed:         2\n";
    out += "      * Relative:        3\n";
    out += "      * Line sequential: 4\n";
    out += kRule;
    out += "               10 KSCOBFH-ORGANIZATION PIC 9(2) VALUE " + std::to_string(organization) +
           ".\n";
    out += "               10 KSCOBFH-KEYS         PIC 9(2) VALUE " +
           std::to_string(layout.keys.size()) + ".\n";
    out += "               10 KSCOBFH-STATUS       PIC X(2).\n";
    out += "\n";
    out += "      *-- Lock Mode Values ----------------\n";
    out += "      * None:            0\n";
    out += "      * Manual:          1\n";
    out += "      * Automatic:       2\n";
    out += "      * Exclusive:       3\n";
    out += "      * Multiple:        10\n";
    out += kRule;
    out += "               10 KSCOBFH-LOCK-MODE    PIC 9(2) VALUE 0.\n";
    out += "               10 KSCOBFH-KEY-ID       PIC 9(2).\n";
    out += "\n";
    out += "      *-- Recording Mode Values -----------\n";
    out += "      * Fixed:           \"F\"\n";
    out += "      * Variable:        \"V\"\n";
    out += kRule;
    out += "               10 KSCOBFH-RECORDING-MODE PIC X VALUE \"F\".\n";
    out += "\n";
    out += "      *-- Access Mode Values --------------\n";
    out += "      * Sequential:      0\n";
    out += "      * Random:          1\n";
    out += "      * Dynamic:         2\n";
    out += kRule;
    out += "               10 KSCOBFH-ACCESS-MODE  PIC 9 VALUE 2.\n";
    out += "\n";
    out += "      *-- Lock Wait Values ----------------\n";
    out += "      * Wait:            \"Y\"\n";
    out += "      * Don't wait:      \"N\"\n";
    out += kRule;
    out += "               10 KSCOBFH-LOCK-WAIT PIC X VALUE \"Y\".\n";
    out += "\n";
    out += "               10 KSCOBFH-LANGUAGE  PIC 9(2) VALUE " +
           std::to_string(settings.TargetCompiler) + ".\n";
}

// Writes two flat lists: the keys, each with a count of components, and then the components of all
// keys together. Only the counts and the order tie a component to its key: with keys of 2 and 1
// components, COMP-1 and COMP-2 belong to the first and COMP-3 to the second.
void WriteKeys(const ProgramNames& program, const ObjectRow& object, const ObjectLayout& layout,
               std::string& out) {
    out += "\n           05 " + program.Name(object, "-KEYS") + ".\n";
    bool first = true;
    for (const KeyRow& key : layout.keys) {
        if (!first) {
            out += "\n";
        }
        first = false;
        auto components = layout.key_data_names.find(key.sequence);
        // A key without an entry in the map is still written, with 0 components, so that the
        // number of keys matches KSCOBFH-KEYS.
        const std::size_t count =
            components != layout.key_data_names.end() ? components->second.size() : 0;
        out += "               10 " +
               program.Name(object, "-KEY-" + std::to_string(key.sequence) + ".") + "\n";
        out += "                   15 KSCOBFH-COMPONENTS PIC 9(2) VALUE " + std::to_string(count) +
               ".\n";
        out += "\n";
        out += "      *-- Unique Values -------------------\n";
        out += "      * Unique:          \"Y\"\n";
        out += "      * With duplicates: \"N\"\n";
        out += kRule;
        out += std::string("                   15 KSCOBFH-UNIQUE   PIC X VALUE ") +
               (key.unique != 0 ? "\"Y\"" : "\"N\"") + ".\n";
    }
    out += "\n           05 " + program.Name(object, "-COMPONENTS") + ".\n";
    // The number runs on across the keys and does not restart at 1, which keeps the -COMP- names
    // distinct within the table.
    int n = 0;
    for (const ColumnLayout& column : layout.key_columns) {
        if (n != 0) {
            out += "\n";
        }
        ++n;
        out +=
            "               10 " + program.Name(object, "-COMP-" + std::to_string(n) + ".") + "\n";
        out += "                   15 KSCOBFH-OFFSET   PIC 9(4) VALUE " +
               std::to_string(column.offset) + ".\n";
        out += "                   15 KSCOBFH-LENGTH   PIC 9(4) VALUE " +
               std::to_string(column.length) + ".\n";
        out += "\n";
        out += "      *-- Type Values ---------------------\n";
        out += "      * Alphanumeric:    0\n";
        out += kRule;
        out += "                   15 KSCOBFH-TYPE     PIC 9 VALUE 0.\n";
    }
}

// With `period` the call ends its sentence, as the last statement of a paragraph must. Inside an
// inline PERFORM it has to be false, since a period there would end the PERFORM before its
// END-PERFORM.
void WriteCall(std::string_view indent, int operation, const std::string& desc,
               const std::string& record, bool period, std::string& out) {
    const std::string in(indent);
    out += in + "MOVE " + std::to_string(operation) + " TO KSCOBFH-OPERATION\n";
    out += in + "CALL \"" + kEntry + "\" USING\n";
    out += in + "    KSCOBFH-OPERATION\n";
    out += in + "    " + desc + "\n";
    out += in + "    " + record + (period ? ".\n" : "\n");
}

// The three paragraphs are written in the order they run: nothing performs them, so control falls
// from open to read to close and on to the next table's open. The file name is put together before
// the open call, which passes it within the descriptor.
void WriteProcedures(DBCHANDLE queue, const ProgramNames& program, const ObjectRow& object,
                     const GeneratorSettings& settings, std::string& out) {
    const std::string desc = program.Name(object, "-DESC");
    const std::string record = program.Name(object, "-RECORD");
    out += "\n      *** Table: " + object.object_name + " ***\n";
    out += "       " + program.Name(object, "-OPEN") + ".\n";
    out += "           STRING\n";
    WriteSpecificationLiterals(queue, object,
                               program.Specification(object, settings.ConnectString, true),
                               "               ", out);
    out += "           DELIMITED BY SIZE INTO\n";
    out += "           KSCOBFH-FILE-NAME OF " + desc + "\n";
    WriteCall("           ", kOperationOpen, desc, record, true, out);
    out += "\n";
    out += "       " + program.Name(object, "-READ") + ".\n";
    // The status is tested before each read, so one other than "00" left by the open skips the
    // loop, and the first read that does not give "00" ends it.
    out += "           PERFORM WITH TEST BEFORE\n";
    out += "           UNTIL KSCOBFH-STATUS OF " + desc + " NOT = \"00\"\n";
    WriteCall("               ", kOperationReadNext, desc, record, false, out);
    out += "           END-PERFORM.\n";
    out += "\n";
    out += "       " + program.Name(object, "-CLOSE") + ".\n";
    WriteCall("           ", kOperationClose, desc, record, true, out);
}

}  // namespace

std::string CallingProgramText(DBCHANDLE queue, PDBSCONNECTION_S source,
                               const GeneratorSettings& settings,
                               const std::vector<ObjectRow>& objects) {
    const ProgramNames program(objects, false);
    // The names the program itself declares are kept from the record fields, where a second
    // declaration would make a reference ambiguous.
    const std::set<std::string>& taken = program.declared();
    std::string out;
    WriteDriverBlock(queue, source, settings, out);
    out += "       WORKING-STORAGE SECTION.\n";
    out += "       01 KSCOBFH-OPERATION            PIC 9(2).\n";
    if (!EachStep(settings, objects, true, [&](const ObjectRow& object) {
            const ObjectLayout layout =
                ReadObjectLayout(queue, source, object, settings, true, taken);
            ColumnsFound(queue, object, layout.columns.size());
            WriteHeader(program, object, layout, settings, out);
            if (!layout.keys.empty()) {
                WriteKeys(program, object, layout, out);
            }
            out += "\n";
            out += "       01 " + program.Name(object, "-RECORD") + ".\n";
            // The fields follow one another without fillers, so the offsets written under
            // -COMPONENTS hold only while the columns keep this order and their lengths.
            for (const ColumnLayout& column : layout.columns) {
                WriteRecordField(column, out);
            }
        })) {
        return out;
    }
    out += "\n       PROCEDURE DIVISION.\n";
    if (!EachStep(settings, objects, true, [&](const ObjectRow& object) {
            WriteProcedures(queue, program, object, settings, out);
        })) {
        return out;
    }
    // Control arrives here by falling out of the last table's close paragraph.
    out += "           STOP RUN.\n";
    return out;
}

}  // namespace ks::cobolgen
