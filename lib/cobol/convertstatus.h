// The outcome of converting a value between a COBOL field, a number and the
// C types of a database: a value that does not fit its target is never cut
// or wrapped, it fails with the SQLSTATE of its case.
#pragma once

namespace ks::cobol {

enum class ConvertStatus {
    kOk,
    kInvalidCharacter,  // "22018": text or bytes that are no value of the type
    kOutOfRange,        // "22003": a number beyond the field, C type or sign
    kTruncated,         // "22001": text or bytes that do not fit the field
    kInvalidDatetime,   // "22007": a date or time the field cannot express
    kOutsideRecord,     // "HY000": a field beyond the record area
    kNoMemory,          // "HY001": a value buffer could not be allocated
};

const char* SqlState(ConvertStatus status);

}  // namespace ks::cobol
