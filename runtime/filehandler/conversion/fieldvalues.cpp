// The values of a record's fields, and of its row key, for the key conditions of statements.
#include "runtime/filehandler/conversion/fieldvalues.h"

#include "runtime/filehandler/conversion/convert.h"

namespace ks::fh {

bool FieldValues(const FHFILE& file, std::span<const std::uint16_t> fields, const KSBYTE_T* record,
                 std::vector<FHVALUE>& values) {
    values.resize(fields.size());
    std::span<const KSBYTE_T> area(record, file.record_length);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!FieldToValue(file, file.fields[fields[i]], values[i], area, true).ok()) {
            return false;
        }
    }
    return true;
}

bool RowKeyValues(FHFILE& file, const KSBYTE_T* record, std::vector<FHVALUE>& values) {
    return FieldValues(file, file.row_key, record, values);
}

}  // namespace ks::fh
