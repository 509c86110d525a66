// What the file handler takes from the catalog an ODBC driver returns, as a
// driver might return it: object names that may name a synonym's base
// table, and column descriptions (name, SQL type, type name, size, digits,
// nullability) merged into the fields of a record-definition file or laid
// out as the record of a table without one. The first byte picks the
// reader; the rest is its input. Column records are a name and a type name,
// each ended by a byte 0, and nine bytes: SQL type (2), size (4), digits
// (2), nullability (1); a size or digits of all 0xFF bytes is missing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/guarded_buffer.h"
#include "runtime/filehandler/layout/cataloglayout.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/settings/typemap.h"
#include "runtime/filehandler/tables/recorddef.h"
#include "runtime/filehandler/tables/synonym.h"

namespace {

using ks::fuzz::Require;

class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool more() const { return at_ < bytes_.size(); }
    std::string Text() {
        const std::size_t end = std::min(bytes_.find('\0', at_), bytes_.size());
        std::string text(bytes_.substr(at_, end - at_));
        at_ = std::min(end + 1, bytes_.size());
        return text;
    }
    std::uint32_t Number(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = value << 8 | (more() ? static_cast<std::uint8_t>(bytes_[at_++]) : 0xFF);
        }
        return value;
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::vector<ks::fh::CatalogColumn> ReadColumns(std::string_view bytes) {
    std::vector<ks::fh::CatalogColumn> columns;
    Reader reader(bytes);
    while (reader.more() && columns.size() < 64) {
        ks::fh::CatalogColumn column;
        column.name = reader.Text();
        column.type_name = reader.Text();
        column.sql_type = static_cast<std::int16_t>(reader.Number(2));
        if (const std::uint32_t size = reader.Number(4); size != 0xFFFFFFFF) {
            column.column_size = static_cast<std::int32_t>(size);
        }
        if (const std::uint32_t digits = reader.Number(2); digits != 0xFFFF) {
            column.decimal_digits = static_cast<std::int16_t>(digits);
        }
        column.nullable = static_cast<std::int16_t>(reader.Number(1));
        columns.push_back(std::move(column));
    }
    return columns;
}

void SynonymName(std::string_view text) {
    if (const auto name = ks::fh::SplitObjectName(text)) {
        // Every part comes from the text.
        Require(name->catalog.size() + name->schema.size() + name->table.size() <= text.size());
    }
}

// A table without a record-definition file: a field for every column.
void CatalogRecord(const std::vector<ks::fh::CatalogColumn>& columns, int kind) {
    ks::fh::FHENV env;
    env.handler_kind = kind;
    ks::fh::LoadTypeMap(kind, env.type_map);
    std::vector<ks::fh::FHFIELD> fields;
    for (const ks::fh::CatalogColumn& column : columns) {
        fields.push_back(ks::fh::CatalogField(column, 0));
    }
    if (const auto length = ks::fh::ComputeCatalogLayout(env, fields)) {
        for (const ks::fh::FHFIELD& field : fields) {
            Require(field.offset + field.length <= *length);
        }
    }
}

// Fields of a record-definition file, named after some of the columns.
void MergedRecord(const std::vector<ks::fh::CatalogColumn>& columns) {
    std::vector<ks::fh::FHFIELD> fields;
    for (std::size_t i = 0; i < columns.size(); i += 2) {
        const std::string attributes =
            "Column=" + columns[i].name + ";Offset=" + std::to_string(i) + ";Length=4;Type=1";
        fields.push_back(ks::fh::ParseFieldDefinition(attributes, 0));
    }
    const std::size_t count = fields.size();
    ks::fh::MergeCatalogColumns(fields, columns);
    Require(fields.size() == count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            SynonymName(rest);
            break;
        case 1:
            CatalogRecord(ReadColumns(rest), data[0] / 3 % 6);
            break;
        default:
            MergedRecord(ReadColumns(rest));
    }
    return 0;
}
