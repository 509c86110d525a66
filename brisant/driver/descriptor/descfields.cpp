// SQLGetDescField, SQLSetDescField, SQLGetDescRec and SQLSetDescRec.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "brisant/driver/descriptor/descriptor.h"
#include "brisant/driver/descriptor/outstring.h"
#include "brisant/driver/descriptor/typetables.h"

namespace ks::driver {

namespace {

// Calls `visit(field, settable)` with the record field of `identifier`;
// false for an identifier that names none.
template <typename Visit>
bool VisitRecordField(DRVDESCREC& r, SQLSMALLINT identifier, Visit&& visit) {
    // The visitor receives each field with its own type, so it must be generic and compile for
    // strings, numbers and pointers alike. The flag says whether SetDescField may store the
    // argument directly.
    switch (identifier) {
        case SQL_DESC_AUTO_UNIQUE_VALUE:
            visit(r.auto_unique_value, false);
            return true;
        case SQL_DESC_BASE_COLUMN_NAME:
            visit(r.base_column_name, false);
            return true;
        case SQL_DESC_BASE_TABLE_NAME:
            visit(r.base_table_name, false);
            return true;
        case SQL_DESC_CASE_SENSITIVE:
            visit(r.case_sensitive, false);
            return true;
        case SQL_DESC_CATALOG_NAME:
            visit(r.catalog_name, false);
            return true;
        // Not settable by a plain store, because a concise type brings other type fields with it;
        // SetDescField handles it through SetTypes.
        case SQL_DESC_CONCISE_TYPE:
            visit(r.concise_type, false);
            return true;
        case SQL_DESC_DATA_PTR:
            visit(r.data_ptr, true);
            return true;
        // SetDescField stores the code itself, as the interval precision has to change together
        // with it.
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            visit(r.datetime_interval_code, false);
            return true;
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            visit(r.datetime_interval_precision, true);
            return true;
        case SQL_DESC_DISPLAY_SIZE:
            visit(r.display_size, false);
            return true;
        case SQL_DESC_FIXED_PREC_SCALE:
            visit(r.fixed_prec_scale, false);
            return true;
        case SQL_DESC_INDICATOR_PTR:
            visit(r.indicator_ptr, true);
            return true;
        case SQL_DESC_LABEL:
            visit(r.label, false);
            return true;
        case SQL_DESC_LENGTH:
            visit(r.length, true);
            return true;
        case SQL_DESC_LITERAL_PREFIX:
            visit(r.literal_prefix, false);
            return true;
        case SQL_DESC_LITERAL_SUFFIX:
            visit(r.literal_suffix, false);
            return true;
        case SQL_DESC_LOCAL_TYPE_NAME:
            visit(r.local_type_name, false);
            return true;
        // SetDescField handles the name separately, since it must trim the text and keep the
        // unnamed field in step.
        case SQL_DESC_NAME:
            visit(r.name, false);
            return true;
        case SQL_DESC_NULLABLE:
            visit(r.nullable, false);
            return true;
        case SQL_DESC_NUM_PREC_RADIX:
            visit(r.num_prec_radix, true);
            return true;
        case SQL_DESC_OCTET_LENGTH:
            visit(r.octet_length, true);
            return true;
        case SQL_DESC_OCTET_LENGTH_PTR:
            visit(r.octet_length_ptr, true);
            return true;
        case SQL_DESC_PARAMETER_TYPE:
            visit(r.parameter_type, true);
            return true;
        case SQL_DESC_PRECISION:
            visit(r.precision, true);
            return true;
        case SQL_DESC_SCALE:
            visit(r.scale, true);
            return true;
        case SQL_DESC_SCHEMA_NAME:
            visit(r.schema_name, false);
            return true;
        case SQL_DESC_SEARCHABLE:
            visit(r.searchable, false);
            return true;
        case SQL_DESC_TABLE_NAME:
            visit(r.table_name, false);
            return true;
        case SQL_DESC_TYPE:
            visit(r.type, false);
            return true;
        case SQL_DESC_TYPE_NAME:
            visit(r.type_name, false);
            return true;
        case SQL_DESC_UNNAMED:
            visit(r.unnamed, true);
            return true;
        case SQL_DESC_UNSIGNED:
            visit(r.is_unsigned, false);
            return true;
        case SQL_DESC_UPDATABLE:
            visit(r.updatable, false);
            return true;
        default:
            return false;
    }
}

// Works as VisitRecordField does, for the fields that exist once per descriptor. True is returned
// for a read-only field too, so the callers stop there and do not look for a record field.
template <typename Visit>
bool VisitHeaderField(DRVDESCDATA& d, SQLSMALLINT identifier, Visit&& visit) {
    switch (identifier) {
        case SQL_DESC_ALLOC_TYPE:
            visit(d.alloc_type, false);
            return true;
        case SQL_DESC_ARRAY_SIZE:
            visit(d.array_size, true);
            return true;
        case SQL_DESC_ARRAY_STATUS_PTR:
            visit(d.array_status_ptr, true);
            return true;
        case SQL_DESC_BIND_OFFSET_PTR:
            visit(d.bind_offset_ptr, true);
            return true;
        case SQL_DESC_BIND_TYPE:
            visit(d.bind_type, true);
            return true;
        // Storing a count neither makes nor frees records. Lowering it puts the later records out
        // of reach of GetDescriptorRecord, which makes absent ones on request once it is raised.
        case SQL_DESC_COUNT:
            visit(d.count, true);
            return true;
        case SQL_DESC_ROWS_PROCESSED_PTR:
            visit(d.rows_processed_ptr, true);
            return true;
        default:
            return false;
    }
}

// Writes a number or pointer field at its own width.
template <typename Field>
void WriteField(const Field& field, SQLPOINTER value) {
    // The target must be as wide as the field, since no length is checked: an SQLSMALLINT field
    // writes 2 octets, an SQLLEN field the full width of that type. A null target skips the field.
    if (value != nullptr) {
        *static_cast<Field*>(value) = field;
    }
}

// Stores a value that arrives in the pointer argument.
template <typename Field>
void StoreField(Field& field, SQLPOINTER value) {
    // The branch is chosen at compile time because neither cast compiles for the other kind of
    // field.
    if constexpr (std::is_pointer_v<Field>) {
        field = static_cast<Field>(value);
    } else {
        // The pointer goes through an integer of its own width first, since a direct cast to a
        // narrower type is not allowed. Only the low bits remain in a 16-bit field: 70000 is
        // stored as 4464.
        field = static_cast<Field>(reinterpret_cast<std::intptr_t>(value));
    }
}

// The text of a string argument without its trailing blanks.
std::string_view ArgumentText(SQLPOINTER value, SQLINTEGER length) {
    // A null argument reads as an empty text, which makes the record unnamed in SetDescField.
    if (value == nullptr) {
        return {};
    }
    const auto* text = static_cast<const char*>(value);
    // Any negative length, not just SQL_NTS, means that the text ends at its terminating null.
    std::string_view view = length == SQL_NTS || length < 0
                                ? std::string_view(text)
                                : std::string_view(text, static_cast<std::size_t>(length));
    // "ID  " becomes "ID", and a text of blanks alone becomes empty. Only the view shrinks; the
    // caller's buffer is not written.
    while (!view.empty() && view.back() == ' ') {
        view.remove_suffix(1);
    }
    return view;
}

// Reads a number that arrives in the pointer argument, for the fields whose value SetDescField
// needs before it can store anything.
SQLSMALLINT Small(SQLPOINTER value) {
    return static_cast<SQLSMALLINT>(reinterpret_cast<std::intptr_t>(value));
}

// The defaults that a new verbose type brings along.
void ApplyTypeDefaults(DRVDESCREC& record) {
    // The code already in the record is used, so the precision follows only a code that was stored
    // before the type.
    const SQLSMALLINT code = record.datetime_interval_code;
    switch (record.type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
            record.length = 1;
            record.precision = 0;
            return;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            record.precision = 15;
            record.scale = 0;
            return;
        case SQL_FLOAT:
        case SQL_REAL:
            record.precision = 15;
            return;
        case SQL_DATETIME:
            // In ODBC these codes are date, time and timestamp. A timestamp gets 6 digits of
            // fractional seconds, the other two none.
            if (code == 1 || code == 2) {
                record.precision = 0;
            } else if (code == 3) {
                record.precision = 6;
            }
            return;
        case SQL_INTERVAL:
            if (code == 0 || code == 1 || code == 2 || code == 3 || (code >= 6 && code <= 8)) {
                record.precision = 0;
            } else if (code == 5 || (code >= 9 && code <= 12)) {
                record.precision = 9;
            }
            return;
        // The remaining types keep the length, precision and scale they had.
        default:
            return;
    }
}

}  // namespace

void GetDescField(DRVDESCDATA& descriptor, SQLSMALLINT number, SQLSMALLINT identifier,
                  SQLPOINTER value, SQLINTEGER buffer_length, SQLINTEGER* string_length) {
    // Header fields are tried first and answered whatever the record number is, even one beyond
    // the count.
    if (VisitHeaderField(descriptor, identifier,
                         [&](const auto& field, bool) { WriteField(field, value); })) {
        return;
    }
    DBCHANDLE queue = descriptor.queue.get();
    // A throwaway record tests the identifier first, so that an unknown one neither makes a record
    // nor queues a message about the record number.
    DRVDESCREC probe;
    if (!VisitRecordField(probe, identifier, [](const auto&, bool) {})) {
        return;  // no such field: nothing written
    }
    DRVDESCREC* record = GetDescriptorRecord(queue, descriptor, number);
    if (record == nullptr) {
        return;
    }
    // Only texts use the buffer length and report a length. The other fields are written at their
    // own width and leave string_length untouched.
    VisitRecordField(*record, identifier, [&](const auto& field, bool) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>) {
            CopyOutString(queue, field, value, buffer_length, string_length);
        } else {
            WriteField(field, value);
        }
    });
}

void SetDescField(DRVDESCDATA& descriptor, SQLSMALLINT number, SQLSMALLINT identifier,
                  SQLPOINTER value, SQLINTEGER buffer_length) {
    // A read-only header field also ends the call here, unchanged and without a message.
    if (VisitHeaderField(descriptor, identifier, [&](auto& field, bool settable) {
            if (settable) {
                StoreField(field, value);
            }
        })) {
        return;
    }
    DRVDESCREC probe;
    if (!VisitRecordField(probe, identifier, [](const auto&, bool) {})) {
        return;
    }
    // The count is not raised here, unlike in SetDescRec: the application must set SQL_DESC_COUNT
    // or bind the number first, or the call ends with 07009.
    DRVDESCREC* record = GetDescriptorRecord(descriptor.queue.get(), descriptor, number);
    if (record == nullptr) {
        return;
    }
    // The sources vouch that the records still hold what the client described. Without this,
    // FillRowDescriptor could find the same columns again and keep the edited record as if it were
    // freshly filled.
    descriptor.sources.clear();
    switch (identifier) {
        case SQL_DESC_CONCISE_TYPE: {
            // C types are tried before SQL types. Some codes mean both, as SQL_C_CHAR and SQL_CHAR
            // are both 1, and then the C row wins. A code found in neither table changes nothing.
            auto row = FindCType(Small(value));
            if (!row) {
                row = FindSqlType(Small(value));
            }
            if (row) {
                SetTypes(*record, *row);
            }
            return;
        }
        case SQL_DESC_TYPE:
            // The type must be stored first, because ApplyTypeDefaults chooses by it. The defaults
            // overwrite earlier values, so an application's own length, precision or scale has to
            // be set after the type.
            record->type = Small(value);
            ApplyTypeDefaults(*record);
            return;
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            // The new code replaces the interval precision as well, so a precision of the
            // application's own has to be set after the code.
            record->datetime_interval_code = Small(value);
            record->datetime_interval_precision =
                record->datetime_interval_code >= 1 && record->datetime_interval_code <= 3 ? 2 : 9;
            return;
        case SQL_DESC_NAME:
            // The assignment copies the text, so the caller's buffer may change after the call.
            record->name = ArgumentText(value, buffer_length);
            record->unnamed = record->name.empty() ? SQL_UNNAMED : SQL_NAMED;
            return;
        default:
            // What remains is stored if settable; texts and read-only fields are passed over
            // without a message.
            VisitRecordField(*record, identifier, [&](auto& field, bool settable) {
                // This must be decided at compile time, since StoreField cannot be compiled for a
                // string.
                if constexpr (!std::is_same_v<std::decay_t<decltype(field)>, std::string>) {
                    if (settable) {
                        StoreField(field, value);
                    }
                }
            });
            return;
    }
}

SQLRETURN GetDescRec(DRVDESCDATA& descriptor, SQLSMALLINT number, SQLCHAR* name,
                     SQLSMALLINT buffer_length, SQLSMALLINT* name_length, SQLSMALLINT* type,
                     SQLSMALLINT* subtype, SQLLEN* length, SQLSMALLINT* precision,
                     SQLSMALLINT* scale, SQLSMALLINT* nullable) {
    DBCHANDLE queue = descriptor.queue.get();
    // A number beyond the count is the end of the records and not an error, so it is caught before
    // GetDescriptorRecord would queue 07009. With a count of 3, record 4 gives SQL_NO_DATA, and so
    // does -1, which compares as 65535.
    if (static_cast<SQLUSMALLINT>(number) > static_cast<SQLUSMALLINT>(descriptor.count)) {
        return SQL_NO_DATA;
    }
    DRVDESCREC* record = GetDescriptorRecord(queue, descriptor, number);
    if (record == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    if (name != nullptr) {
        CopyOutString(queue, record->name, name, buffer_length, name_length);
    }
    // WriteField goes by the field's type, not by the pointer's, so each output argument must have
    // the same width as the field written to it.
    WriteField(record->type, type);
    // For other types the code has no meaning, and the caller's subtype is left as it was.
    if (record->type == SQL_DATETIME || record->type == SQL_INTERVAL) {
        WriteField(record->datetime_interval_code, subtype);
    }
    WriteField(record->octet_length, length);
    WriteField(record->precision, precision);
    WriteField(record->scale, scale);
    WriteField(record->nullable, nullable);
    // The result comes from the queue, so a message queued while copying the name decides it.
    return DBCGetMsgCodeS(queue);
}

void SetDescRec(DRVDESCDATA& descriptor, SQLSMALLINT number, SQLSMALLINT type, SQLSMALLINT subtype,
                SQLLEN length, SQLSMALLINT precision, SQLSMALLINT scale, SQLPOINTER data,
                SQLLEN* string_length, SQLLEN* indicator) {
    // Raises the count to the number if needed, so records can be set one after another without
    // setting SQL_DESC_COUNT first.
    DRVDESCREC* record = GrowDescriptorRecord(descriptor.queue.get(), descriptor, number);
    if (record == nullptr) {
        return;
    }
    // As in SetDescField, an edited record no longer stands for a described column.
    descriptor.sources.clear();
    record->type = type;
    if (type == SQL_DATETIME || type == SQL_INTERVAL) {
        record->datetime_interval_code = subtype;
    }
    // The length given is in octets, so it goes to the octet length; the length field keeps its
    // value.
    record->octet_length = length;
    record->precision = precision;
    record->scale = scale;
    record->data_ptr = data;
    record->octet_length_ptr = string_length;
    record->indicator_ptr = indicator;
}

}  // namespace ks::driver
