// The Micro Focus variant of the file-I/O program.
#include "generator/cobol/fileprogram.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "generator/cobol/mapping/recordfield.h"
#include "generator/cobol/names/cobolname.h"
#include "generator/cobol/programparts.h"
#include "generator/cobol/rdffile.h"
#include "generator/cobol/runsteps.h"
#include "generator/cobol/worktables/catalogreaders.h"

namespace ks::cobolgen {

namespace {

// Builds the text of a COBOL file-I/O program division by division, walking the selected objects
// once for each part. One set of program names serves all the parts, so the SELECT, FD, status
// item and OPEN of an object agree. When a walk over the objects reports a stop, the text built so
// far is returned at once. The entry point at the end picks the Micro Focus text or the calling
// variant, then writes the record-definition files.
constexpr std::size_t kFileNameField = 200;

std::string KeyName(const ObjectNames& names, const KeyRow& key) {
    if (!key.key_name.empty()) {
        return MakeCobolName(names.file + "-" + key.key_name);
    }
    // A key without a name is called after its sequence number, padded to two digits: sequence 3
    // gives KEY-03 after the file's name.
    char number[16];
    std::snprintf(number, sizeof number, "KEY-%2.2ld", static_cast<long>(key.sequence));
    return MakeCobolName(names.file + "-" + number);
}

// `taken`: the program's own names; a key's name is none of them and none
// of the record's data names.
void WriteFileControl(const ObjectNames& names, const ObjectLayout& layout,
                      std::set<std::string> taken, std::string& out) {
    // `taken` is this call's own copy, so the data names added here keep key names apart within
    // one file and do not reach the caller's set.
    for (const ColumnLayout& column : layout.columns) {
        taken.insert(column.data_name);
    }
    out += "       SELECT " + names.file + "\n";
    out += "           ASSIGN " + names.file_name + "\n";
    // Without keys there is nothing to index, so the file becomes sequential and the key loop
    // below writes nothing.
    if (!layout.keys.empty()) {
        out += "           ORGANIZATION INDEXED\n";
        out += "           ACCESS MODE DYNAMIC\n";
    } else {
        out += "           ORGANIZATION SEQUENTIAL\n";
        out += "           ACCESS MODE SEQUENTIAL\n";
    }
    for (const KeyRow& key : layout.keys) {
        // Just the key with sequence 1 becomes the RECORD KEY; the others become alternates.
        out += std::string(key.sequence == 1 ? "           RECORD KEY "
                                             : "           ALTERNATE KEY ") +
               UniqueName(KeyName(names, key), taken) + " =\n";
        auto components = layout.key_data_names.find(key.sequence);
        if (components != layout.key_data_names.end()) {
            for (const std::string& data_name : components->second) {
                out += "                      " + data_name + " OF " + names.record + "\n";
            }
        }
        if (key.unique == 0) {
            out += "                      WITH DUPLICATES\n";
        }
    }
    out += "           FILE STATUS " + names.status + ".\n\n";
}

}  // namespace

std::string MicroFocusProgramText(DBCHANDLE queue, PDBSCONNECTION_S source,
                                  const GeneratorSettings& settings,
                                  const std::vector<ObjectRow>& objects) {
    const ProgramNames program(objects, true);
    const std::set<std::string>& taken = program.declared();
    std::string out = "      $SET CALLFH(SQLRECIO)\n";
    WriteDriverBlock(queue, source, settings, out);
    out += "       INPUT-OUTPUT SECTION.\n       FILE-CONTROL.\n";
    if (!EachStep(settings, objects, true, [&](const ObjectRow& object) {
            const ObjectLayout layout =
                ReadObjectLayout(queue, source, object, settings, true, taken);
            ColumnsFound(queue, object, layout.columns.size());
            WriteFileControl(program.Of(object), layout, taken, out);
        })) {
        return out;
    }
    out += "       FILE SECTION.\n";
    if (!EachStep(settings, objects, true, [&](const ObjectRow& object) {
            const ObjectNames names = program.Of(object);
            out += "       FD " + names.file + ".\n";
            out += "       01 " + names.record + ".\n";
            // The key clauses refer to these fields as data name OF record, so this second reading
            // of the layout is given the same `taken` set as the first; different data names here
            // would leave those clauses pointing at nothing.
            for (const ColumnLayout& column :
                 ReadObjectLayout(queue, source, object, settings, false, taken).columns) {
                WriteRecordField(column, out);
            }
            out += "\n";
        })) {
        return out;
    }
    out += "       WORKING-STORAGE SECTION.\n";
    if (!EachStep(settings, objects, true, [&](const ObjectRow& object) {
            // Wide enough for the whole file name with its table,
            // record-definition file and connection: the STRING below never
            // cuts it.
            const std::size_t width =
                std::max(kFileNameField,
                         program.Specification(object, settings.ConnectString, false).size());
            out += "       01 " + program.Of(object).file_name + " PIC X(" + std::to_string(width) +
                   ").\n";
        })) {
        return out;
    }
    out += "\n";
    if (!EachStep(settings, objects, true, [&](const ObjectRow& object) {
            out += "       01 " + program.Of(object).status + ".\n";
            // Together the two items are the two-byte file status. COMP-X makes the second byte
            // readable as a binary number, which is how Micro Focus reports the detail of a status
            // starting with 9.
            out += "         05 BYTE-1 PIC 9.\n";
            out += "         05 BYTE-2 PIC 99 COMP-X.\n\n";
        })) {
        return out;
    }
    out += "       PROCEDURE DIVISION.\n";
    // The generated paragraphs run by falling through in the order written, so the names are
    // filled in before OPEN-FILES uses them.
    out += "       SET-FILE-NAMES.\n";
    if (!EachStep(settings, objects, false, [&](const ObjectRow& object) {
            out += "           STRING\n";
            WriteSpecificationLiterals(queue, object,
                                       program.Specification(object, settings.ConnectString, false),
                                       "             ", out);
            out += "             DELIMITED BY SIZE\n";
            out += "             INTO " + program.Of(object).file_name + "\n";
            out += "           END-STRING\n\n";
        })) {
        return out;
    }
    // The statements written in the loop carry no period; this one ends the paragraph's sentence.
    out += "           .\n";
    out += "       OPEN-FILES.\n";
    if (!EachStep(settings, objects, false, [&](const ObjectRow& object) {
            out += "           OPEN I-O " + program.Of(object).file + "\n";
        })) {
        return out;
    }
    out += "           .\n";
    out += "       CLOSE-FILES.\n";
    if (!EachStep(settings, objects, false, [&](const ObjectRow& object) {
            out += "           CLOSE " + program.Of(object).file + "\n";
        })) {
        return out;
    }
    out += "           .\n";
    out += "       FINISH.\n           STOP RUN.\n";
    return out;
}

std::string WriteFileIoProgram(DBCHANDLE queue, PDBSCONNECTION_S source,
                               const GeneratorSettings& settings,
                               const std::vector<ObjectRow>& objects) {
    std::string text = settings.TargetCompiler == kMicroFocusCompiler
                           ? MicroFocusProgramText(queue, source, settings, objects)
                           : CallingProgramText(queue, source, settings, objects);
    // The record-definition files are written only after a run that was not stopped. The names are
    // built again from the same objects and the same compiler choice as the Micro Focus text, so
    // both outputs agree on them.
    if (!Stopped(settings)) {
        const ProgramNames program(objects, settings.TargetCompiler == kMicroFocusCompiler);
        EachStep(settings, objects, true, [&](const ObjectRow& object) {
            WriteRdfFile(queue, source, object, settings, &program);
        });
    }
    return text;
}

}  // namespace ks::cobolgen
