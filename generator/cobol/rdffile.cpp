// The record-definition file of one object, written beside the output file.
#include "generator/cobol/rdffile.h"

#include <cerrno>
#include <cstring>

#include "generator/cobol/connectstring.h"
#include "generator/cobol/filesink.h"
#include "generator/cobol/mapping/recordfield.h"
#include "generator/cobol/programparts.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobolgen {

namespace {

// Produces the record-definition file that tells where each column of an object lies in its COBOL
// record. WriteRdfFile reads the layout, refuses column names no line can carry, lets RdfText
// build the whole text and then hands it to the file sink or writes it itself. Problems go into
// the message queue, and the queue's message code is the result.
constexpr std::size_t kKeyWidth = 20;

// Inside the quotes of a value an apostrophe stands doubled.
std::string Quoted(std::string_view text) {
    std::string quoted;
    for (char c : text) {
        quoted += c;
        if (c == '\'') {
            quoted += c;
        }
    }
    return quoted;
}

}  // namespace

std::string RdfText(const std::vector<ColumnLayout>& columns) {
    std::string out = "[Fields]\n";
    for (const ColumnLayout& c : columns) {
        // A data name longer than 20 characters is kept whole and only moves the equals sign to
        // the right.
        out += Padded(c.data_name, kKeyWidth) + " = '";
        out += "Offset=" + std::to_string(c.offset) + ";";
        out += "Length=" + std::to_string(c.length) + ";";
        out += "Type=" + std::to_string(c.cobol_type) + ";";
        out += "Scale=" + std::to_string(c.scale) + ";";
        out += "NullMapping=" + std::to_string(c.null_mapping) + ";";
        if (c.cobol_format != 0) {
            out += "Format=" + std::to_string(c.cobol_format) + ";";
        }
        // Zero is written here and only a negative split year is left out, whereas a format of 0
        // is left out above.
        if (c.split_year >= 0) {
            out += "SplitYear=" + std::to_string(c.split_year) + ";";
        }
        // Doubling comes after AttributeValue, so that apostrophes in its result are covered too;
        // a single one would end the quoted value early.
        out += "Column=" + Quoted(AttributeValue(c.column_name)) + "'\n";
    }
    return out;
}

std::string OutputDirectory(const std::string& output_file) {
    // "C:\out\prog.cbl" gives "C:\out\", "C:prog.cbl" gives "C:", and "prog.cbl" gives an empty
    // text, which places the file in the current directory.
    std::size_t end = output_file.find_last_of("\\/");
    if (end == std::string::npos) {
        end = output_file.find_last_of(':');
    }
    return end == std::string::npos ? std::string() : output_file.substr(0, end + 1);
}

DBCRETURN WriteRdfFile(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                       const GeneratorSettings& settings, const ProgramNames* program) {
    const ObjectNames names = program != nullptr ? program->Of(object) : NamesOf(object);
    const std::string file_name =
        OutputDirectory(settings.CobolFunctionsOuputFileName) + names.rdf + ".rdf";
    // Keys are not needed here. The program's declared names are passed on so that columns avoid
    // the same names as in the program.
    const std::vector<ColumnLayout> columns =
        ReadObjectLayout(queue, source, object, settings, false,
                         program != nullptr ? program->declared() : std::set<std::string>())
            .columns;
    // Checked before any output, so a file that already exists stays as it was. The message gives
    // the column's number because its name cannot be shown cleanly.
    for (const ColumnLayout& column : columns) {
        if (HoldsControlCharacter(column.column_name)) {
            const std::string reason =
                file_name + ": the name of column " + std::to_string(column.sequence) +
                " holds a control character, which no line of the file can carry";
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
            return DBCGetMsgCodeS(queue);
        }
    }
    const std::string text = RdfText(columns);
    if (settings.files != nullptr) {
        settings.files->Put(queue, file_name, text);
        return DBCGetMsgCodeS(queue);
    }
    std::FILE* file = std::fopen(file_name.c_str(), "w");
    bool written = file != nullptr;
    int error = errno;
    if (file != nullptr) {
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        error = errno;
        // fclose stands first so that it runs even after a short write. Its result counts as well,
        // since buffered text may reach the disk only then.
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        const std::string reason = file_name + ":  " + std::strerror(error);
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::cobolgen
