// The numeric storage formats by name: one decoder and one encoder per
// format, and the digit routines of the encoders. They are the same code
// that GetNativeData and PutValue run (fieldnumber.cpp over the COBOL field
// codecs of lib/cobol), reached by the name of the format, for callers that
// know the format they hold and for the tables of cases that pin each one.
#pragma once

#include <cstdint>
#include <string>

#include "lib/datasrc/fields/fieldconvert.h"

// Decoders: the field of the column into `Value`; false, with NULL (or 0
// for a DISPLAY column without NULLs), when the content is no value of the
// format. Each serves the native types named beside it.
bool GetComp3(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value);  // 10, 11
bool GetComp4Unsigned(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                      DBCVALUE* Value);  // 12
bool GetComp4Signed(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                    DBCVALUE* Value);  // 13
bool GetDisplayUnsigned(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                        DBCVALUE* Value);  // 14
bool GetDisplayTrailing(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                        DBCVALUE* Value);  // 15, 26
bool GetDisplayLeading(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                       DBCVALUE* Value);  // 16, 27
bool GetDisplayTrailingSeparate(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                                DBCVALUE* Value);  // 17
bool GetDisplayLeadingSeparate(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                               DBCVALUE* Value);  // 18
bool GetComp5Unsigned(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                      DBCVALUE* Value);  // 19
bool GetComp5Signed(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                    DBCVALUE* Value);                                                    // 20
bool GetComp6(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value);  // 23
bool GetMbpComp(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value);  // 24
bool GetMbpComp2(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                 DBCVALUE* Value);  // 25
bool GetCaDisplayTrailing(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                          DBCVALUE* Value);  // 28
bool GetCaDisplayLeading(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                         DBCVALUE* Value);  // 29
bool GetInformixDecimal(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                        DBCVALUE* Value);  // 30
bool GetBtrieveNumeric(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                       DBCVALUE* Value);  // 80
bool GetBtrieveCurrency(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                        DBCVALUE* Value);  // 84: always NULL

// Encoders: a long, double or exact decimal value into the field of a
// column of the format's native types. What the field cannot hold is
// refused with "22003" "Value out of range ", any other value type or a
// column of another format with "HY000" "Data type mismatch"; a refused
// value leaves the field as it was.
using FieldEncoder = void (*)(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                              const COLUMNDATA& Column, const DBCVALUE& Value);
void PutComp3(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
              const DBCVALUE& Value);  // 10, 11
void PutComp4Unsigned(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                      const COLUMNDATA& Column, const DBCVALUE& Value);  // 12
void PutComp4Signed(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                    const DBCVALUE& Value);  // 13
void PutDisplay(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                const DBCVALUE& Value);  // 14
void PutDisplayTrailing(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                        const COLUMNDATA& Column, const DBCVALUE& Value);  // 15, 80
void PutDisplayLeading(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                       const COLUMNDATA& Column, const DBCVALUE& Value);  // 16
void PutDisplayTrailingSeparate(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                                const COLUMNDATA& Column, const DBCVALUE& Value);  // 17
void PutDisplayLeadingSeparate(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                               const COLUMNDATA& Column, const DBCVALUE& Value);  // 18
void PutComp5Unsigned(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                      const COLUMNDATA& Column, const DBCVALUE& Value);  // 19
void PutComp5Signed(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                    const DBCVALUE& Value);  // 20
void PutComp6(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
              const DBCVALUE& Value);  // 23: never negative
void PutMbpComp(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                const DBCVALUE& Value);  // 24
void PutMbpComp2(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                 const DBCVALUE& Value);  // 25: no encoding, always refused
void PutMbpDisplayTrailing(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                           const COLUMNDATA& Column, const DBCVALUE& Value);  // 26
void PutMbpDisplayLeading(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                          const COLUMNDATA& Column, const DBCVALUE& Value);  // 27
void PutCaDisplayTrailing(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                          const COLUMNDATA& Column, const DBCVALUE& Value);  // 28
void PutCaDisplayLeading(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                         const COLUMNDATA& Column, const DBCVALUE& Value);  // 29
void PutInformixDecimal(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                        const COLUMNDATA& Column, const DBCVALUE& Value);  // 30

// The decimal digits of |Long| ("0" for zero).
std::string LongToDigits(std::int64_t Long);
// The decimal digits of |Double| rounded to an integer (halves away from
// zero), at most `Precision` of them (no limit when 0 or less); empty when
// there are more, or the double is no finite number.
std::string DoubleToDigits(double Double, int Precision);
