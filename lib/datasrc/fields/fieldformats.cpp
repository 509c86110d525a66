// The encoders by the names of their formats: each admits the native types
// of its format and hands the value to the numeric encoding of PutValue.
#include "lib/datasrc/fields/fieldformats.h"

#include <algorithm>
#include <initializer_list>

#include "lib/datasrc/fields/fieldnumber.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// The common gate of the encoders below. PutValue chooses the encoding from the column itself, so
// this test is what ties the function called to the column's format. A refusal writes nothing to
// the field.
void PutInFormat(DBCHANDLE queue, const FIELDSETTINGS& settings, const COLUMNDATA& c,
                 const DBCVALUE& value, std::initializer_list<int> natives) {
    // The list holds the native types that the calling encoder accepts. It is searched during the
    // call and not kept, so the temporary list in the caller lives long enough.
    const bool admitted = std::find(natives.begin(), natives.end(), c.column->nativetype) !=
                          natives.end();
    // NULL is not numeric here and is refused like text or a date.
    const bool numeric = value.type == DBC_VALUE_INTEGER || value.type == DBC_VALUE_DOUBLE ||
                         value.type == DBC_VALUE_DECIMAL;
    // The three causes share one message. The null test covers a column that lies outside the
    // record, which has no field to write to.
    if (!admitted || !numeric || c.data == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "Data type mismatch");
        return;
    }
    // Range checks are left to PutValue, so a value that passes the gate can still be refused
    // there and leave the field unchanged.
    PutValue(queue, settings, c, value);
}

}  // namespace

// Takes the packed format with and without a sign; which of the two is written follows from the
// column's native type, not from the value.
void PutComp3(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
              const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_COMP3_UNSIGNED, DS_NATIVE_COMP3});
}
// Signed and unsigned binary fields have separate encoders: a DS_NATIVE_COMP4 column is refused
// here and belongs to PutComp4Signed, and the reverse holds there.
void PutComp4Unsigned(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                      const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_COMP4_UNSIGNED});
}
void PutComp4Signed(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                    const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_COMP4});
}
// Admits the plain display type alone. Columns with a leading, trailing or separate sign have
// their own encoders below and are refused here.
void PutDisplay(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_DISPLAY});
}
// Admits two native types, because the Btrieve numeric type is handled by the same encoder as the
// trailing sign.
void PutDisplayTrailing(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                        const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value,
                {DS_NATIVE_DISPLAY_TRAILING, DS_NATIVE_BTRIEVE_NUMERIC});
}
void PutDisplayLeading(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                       const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_DISPLAY_LEADING});
}
// The separate-sign types are distinct codes, so a column of DS_NATIVE_DISPLAY_TRAILING fails here
// although its sign also trails.
void PutDisplayTrailingSeparate(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                                const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_DISPLAY_TRAILING_SEPARATE});
}
void PutDisplayLeadingSeparate(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                               const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_DISPLAY_LEADING_SEPARATE});
}
// As with the COMP4 pair, the column's code must match the signedness of the encoder exactly.
void PutComp5Unsigned(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                      const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_COMP5_UNSIGNED});
}
void PutComp5Signed(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                    const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_COMP5});
}
// Packed like COMP3 by name but a native type of its own; PutComp3 does not admit it.
void PutComp6(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
              const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_COMP6});
}
void PutMbpComp(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_MBP_COMP});
}
void PutMbpComp2(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                 const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_MBP_COMP2});
}
// The MBP and CA sign variants are kept apart from the plain display ones: each encoder accepts
// its own code, even where the sign stands on the same side.
void PutMbpDisplayTrailing(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                           const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_MBP_DISPLAY_TRAILING});
}
void PutMbpDisplayLeading(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                          const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_MBP_DISPLAY_LEADING});
}
void PutCaDisplayTrailing(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                          const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_CA_DISPLAY_TRAILING});
}
void PutCaDisplayLeading(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                         const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_CA_DISPLAY_LEADING});
}
// Takes the same path as the others: an integer, double or decimal value is passed on, and
// PutValue encodes it by the column's native type.
void PutInformixDecimal(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                        const COLUMNDATA& Column, const DBCVALUE& Value) {
    PutInFormat(hMsgQueue, Settings, Column, Value, {DS_NATIVE_INFORMIX_DECIMAL});
}
