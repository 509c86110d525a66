// Feeds arbitrary text to the file handler's parsers of outside input: file
// specifications with their table names, the attribute strings of
// record-definition fields, and whole record-definition files. The first
// byte picks the parser; the rest is the text. Any memory error, undefined
// behaviour or broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/base/platform/files/tempfile.h"
#include "runtime/filehandler/layout/recordfit.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/tables/recorddef.h"
#include "runtime/filehandler/tables/table.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void FileSpecificationText(std::string_view text) {
    ks::fh::FileSpecification spec = ks::fh::ParseFileSpecification(text);
    Require(spec.share_mode >= 0 && spec.share_mode <= 2);
    if (spec.table) {
        // The parts put together with their dots give the value back.
        ks::fh::TableName name = ks::fh::SplitTableName(*spec.table);
        std::string joined = name.table;
        size_t dots = 0;
        for (char c : *spec.table) {
            dots += c == '.' ? 1 : 0;
        }
        if (dots >= 1) {
            joined = name.schema + "." + joined;
        }
        if (dots >= 2) {
            joined = name.catalog + "." + joined;
        }
        Require(joined == *spec.table);
    }
}

void RecordFile(std::string_view text) {
    static const ks::os::ScopedTempDirectory directory("ksfhfuzz");
    static const std::string path = directory.File("fuzz.rdf");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    auto fields = ks::fh::ReadRecordFields(path, 0);
    Require(fields.has_value());
    auto length = ks::fh::ReadRecordLength(path, *fields);
    std::remove(path.c_str());
    // The check at OPEN, against a program's record as long as the
    // definition says: what it accepts lies inside that record.
    ks::fh::FHENV env;
    ks::fh::FHFILE table;
    table.env = &env;
    table.fields = *fields;
    table.record_length = length.value_or(0);
    table.record_length_valid = length.has_value();
    if (ks::fh::FieldsFitRecord(table, table.record_length, "FUZZ")) {
        for (const ks::fh::FHFIELD& field : table.fields) {
            Require(std::uint32_t{field.offset} + field.length <= table.record_length);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            FileSpecificationText(text);
            break;
        case 1:
            ks::fh::ParseFieldDefinition(text, 1);
            break;
        default:
            RecordFile(text);
            break;
    }
    return 0;
}
