// The descriptor-level ODBC entries: the descriptor's own frame, no lock.
#include "brisant/driver/handles/callframe.h"

using ks::GuardEntry;
using ks::driver::DRVDESCDATA;
using ks::driver::RunFramed;

extern "C" {

// The exported names, parameter order and types in this block are ODBC's binary interface, through
// which applications or a driver manager call in, so they must not change.
KS_EXPORT SQLRETURN SQL_API SQLGetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                            SQLSMALLINT FieldIdentifier, SQLPOINTER Value,
                                            SQLINTEGER BufferLength, SQLINTEGER* StringLength) {
    return GuardEntry(SQL_ERROR, [&] {
        // The inner lambda returns nothing, so the code the application gets comes from RunFramed
        // and not from GetDescField.
        return RunFramed<DRVDESCDATA>(DescriptorHandle, [&](DRVDESCDATA& descriptor) {
            ks::driver::GetDescField(descriptor, RecNumber, FieldIdentifier, Value, BufferLength,
                                     StringLength);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLSetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                            SQLSMALLINT FieldIdentifier, SQLPOINTER Value,
                                            SQLINTEGER BufferLength) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVDESCDATA>(DescriptorHandle, [&](DRVDESCDATA& descriptor) {
            // `Value` is handed on without being read, because in ODBC it may be either a pointer
            // to data or an integer carried in the pointer itself, depending on the field.
            // Dereferencing it here would break the integer fields.
            ks::driver::SetDescField(descriptor, RecNumber, FieldIdentifier, Value, BufferLength);
        });
    });
}

KS_EXPORT SQLRETURN SQL_API SQLGetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                          SQLCHAR* Name, SQLSMALLINT BufferLength,
                                          SQLSMALLINT* StringLength, SQLSMALLINT* Type,
                                          SQLSMALLINT* SubType, SQLLEN* Length,
                                          SQLSMALLINT* Precision, SQLSMALLINT* Scale,
                                          SQLSMALLINT* Nullable) {
    return GuardEntry(SQL_ERROR, [&] {
        // `answer` carries the result out of the frame, whose own return code does not come from
        // the lambda. It starts as SQL_SUCCESS so that, if the lambda does not run, `rc` is what
        // the application sees.
        SQLRETURN answer = SQL_SUCCESS;
        SQLRETURN rc = RunFramed<DRVDESCDATA>(DescriptorHandle, [&](DRVDESCDATA& descriptor) {
            answer = ks::driver::GetDescRec(descriptor, RecNumber, Name, BufferLength, StringLength,
                                            Type, SubType, Length, Precision, Scale, Nullable);
        });
        // Only SQL_NO_DATA, ODBC's answer for a record number past the last record, overrides the
        // frame's code. Any other value of `answer` is dropped in favour of `rc`.
        return answer == SQL_NO_DATA ? answer : rc;
    });
}

KS_EXPORT SQLRETURN SQL_API SQLSetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                          SQLSMALLINT Type, SQLSMALLINT SubType, SQLLEN Length,
                                          SQLSMALLINT Precision, SQLSMALLINT Scale, SQLPOINTER Data,
                                          SQLLEN* StringLength, SQLLEN* Indicator) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramed<DRVDESCDATA>(DescriptorHandle, [&](DRVDESCDATA& descriptor) {
            // ODBC treats `Data`, `StringLength` and `Indicator` as deferred: the descriptor keeps
            // the addresses, and they are used at a later execute or fetch. They are therefore
            // passed on as pointers, not read here, and the application must keep them valid until
            // then.
            ks::driver::SetDescRec(descriptor, RecNumber, Type, SubType, Length, Precision, Scale,
                                   Data, StringLength, Indicator);
        });
    });
}

}  // extern "C"
