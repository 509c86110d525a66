// unity: alone
// The check at OPEN that a table's fields lie inside the program's record.
#include "runtime/filehandler/layout/recordfit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/tables/table.h"

namespace ks::fh {

namespace {

// Checks in stages and stops at the first that fails: type code and place of each field, overlaps
// in offset order, the definition's own record length, then the program's record length against
// the fields and the definition. The later stages rely on the first, as they add offset and length
// without asking again whether a field was placed.
constexpr std::int32_t kNullIndicator = 4;

bool IsKnownTypeCode(std::int32_t type) {
    return (type >= 1 && type <= 24) || (type >= 100 && type <= 103) || type == 200;
}

// The bytes the field takes: its value and, before it, a NULL indicator.
std::uint32_t End(const FHFIELD& field) {
    bool indicator = field.null_mapping == kNullIndicator && field.nullable != 0;
    // One past the last byte: offset 10 and length 4 give 14, or 15 with an indicator.
    return std::uint32_t{field.offset} + field.length + (indicator ? 1u : 0u);
}

std::string Named(const FHFIELD& field) {
    return "\"" + field.column + "\"";
}

}  // namespace

bool FieldsFitRecord(const FHFILE& table, std::uint32_t record_length, std::string_view name) {
    const FHSETTINGS& settings = table.env->settings;
    auto refuse = [&](const std::string& message) {
        WriteLogLine(settings, message, name);
        return false;
    };
    for (const FHFIELD& field : table.fields) {
        if (!IsKnownTypeCode(field.type)) {
            return refuse("Unknown type code " + std::to_string(field.type) + " of the field " +
                          Named(field) + ": ");
        }
        // A zero length must go before the overlap test: such a field at offset 8 would also end
        // at 8 and collide with nothing there.
        if (!field.placed || field.length == 0) {
            return refuse("The offset or length of the field " + Named(field) +
                          " is no place in a record: ");
        }
    }
    std::vector<const FHFIELD*> by_offset;
    for (const FHFIELD& field : table.fields) {
        by_offset.push_back(&field);
    }
    // Pointers are sorted so that the table keeps its own field order.
    std::stable_sort(by_offset.begin(), by_offset.end(),
                     [](const FHFIELD* a, const FHFIELD* b) { return a->offset < b->offset; });
    for (size_t i = 1; i < by_offset.size(); ++i) {
        // Neighbours are enough: once each field starts at or after the end of the one before, no
        // two can share a byte.
        if (by_offset[i]->offset < End(*by_offset[i - 1])) {
            return refuse("The fields " + Named(*by_offset[i - 1]) + " and " +
                          Named(*by_offset[i]) + " overlap: ");
        }
    }
    if (!table.record_length_valid) {
        return refuse("The record length (MaxRecLen) of the record definition is invalid: ");
    }
    std::uint32_t row_size = 0;
    for (const FHFIELD& field : table.fields) {
        if (End(field) > table.record_length) {
            return refuse("The field " + Named(field) + " ends at byte " +
                          std::to_string(End(field)) + ", beyond the record length " +
                          std::to_string(table.record_length) + " of the record definition: ");
        }
        row_size = std::max(row_size, End(field));
    }
    if (record_length < row_size) {
        // At least one field is logged here, because row_size is the largest end.
        for (const FHFIELD& field : table.fields) {
            if (End(field) > record_length) {
                WriteLogLine(settings,
                             "The field " + Named(field) + " ends at byte " +
                                 std::to_string(End(field)) + ", beyond the program's record of " +
                                 std::to_string(record_length) + " bytes: ",
                             name);
            }
        }
        return refuse("File record length " + std::to_string(record_length) +
                      " and table row size " + std::to_string(row_size) + " are different: ");
    }
    // Reached when all fields fit but the lengths differ, as with fields ending at 90, a program
    // record of 95 and a definition of 100.
    if (record_length != table.record_length) {
        return refuse("File record length " + std::to_string(record_length) +
                      " and record length " + std::to_string(table.record_length) +
                      " of the record definition are different: ");
    }
    return true;
}

}  // namespace ks::fh
