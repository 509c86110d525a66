// Conversion between COBOL records and SQL rows, field by field: a fetched
// row into the record area, and record fields into parameter values. A value
// that does not fit its target (more digits than the field holds, a sign an
// unsigned field cannot keep, text where a number belongs, a text longer
// than the field) is never cut or wrapped: the conversion fails with the
// SQLSTATE of the case, and the caller reports the operation as failed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "lib/cobol/convertstatus.h"
#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/tables/table.h"

namespace ks::fh {

using cobol::ConvertStatus;
using cobol::SqlState;

// The outcome and, on failure, the field that failed.
struct ConvertResult {
    ConvertStatus status = ConvertStatus::kOk;
    const FHFIELD* field = nullptr;

    bool ok() const { return status == ConvertStatus::kOk; }
};

// Registers the failure in `queue`, naming the column; nothing for success.
void ReportConversion(DBCHANDLE queue, const ConvertResult& result);

// Writes every field of the fetched row into `record`: first the NULL
// content of each field whose slot holds NULL, then the values of the others
// (overlapping fields: values win). All fields are converted; the result is
// the first failure.
ConvertResult RowToRecord(FHFILE& file, std::span<KSBYTE_T> record);

// The conversion of one field from its own slot.
ConvertResult ColumnToField(const FHFILE& file, const FHFIELD& field, std::span<KSBYTE_T> record);

// Sets `slot` from the field's bytes: its C type from the field, its buffer
// (re)allocated, its value converted. With `null_test` a field holding its
// NULL content gives NULL.
ConvertResult FieldToValue(const FHFILE& file, const FHFIELD& field, FHVALUE& slot,
                           std::span<const KSBYTE_T> record, bool null_test);

// The field's value bytes in the record (behind its NULL indicator byte),
// or nothing when they lie beyond it.
std::optional<std::span<const KSBYTE_T>> FieldValueBytes(const FHFIELD& field,
                                                         std::span<const KSBYTE_T> record);

// Copies the field's fetched value into `slot` with a buffer of its own;
// false when the buffer cannot be allocated.
bool SaveColumnValue(const FHFILE& file, const FHFIELD& field, FHVALUE& slot);

// True when `bytes` (the field's bytes, from its offset) are the content that
// stands for NULL under the field's null mapping.
bool IsNullContent(const FHFIELD& field, std::span<const KSBYTE_T> bytes);

// Allocates the slot's buffer for a CHAR or BINARY value of the field and
// sets the length given to the driver; values of other C types need none.
bool AllocateValueBuffer(const FHFILE& file, const FHFIELD& field, FHVALUE& slot);

// Whether the field's column is DECIMAL or NUMERIC.
bool IsDecimalColumn(const FHFIELD& field);

}  // namespace ks::fh
