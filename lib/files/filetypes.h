// File-type codes of the record-file handlers and their names, with the
// relation codes of the start operations. The data-source layer searches the
// two name tables; names compare with DBCStrCmpS.
#pragma once

#include "lib/dbc/messages/types.h"

using FHFILETYPE = int;

constexpr FHFILETYPE FH_UNDEFINED = 0;
constexpr FHFILETYPE FH_MICRO_FOCUS = 1;
constexpr FHFILETYPE FH_REALIA16 = 2;
constexpr FHFILETYPE FH_REALIA32 = 3;
constexpr FHFILETYPE FH_MBP1K = 4;
constexpr FHFILETYPE FH_MBP4K = 5;
constexpr FHFILETYPE FH_BTRIEVE = 6;
constexpr FHFILETYPE FH_CISAM = 7;
constexpr FHFILETYPE FH_DISAM = 8;
constexpr FHFILETYPE FH_VSAM = 9;
constexpr FHFILETYPE FH_BKS = 10;
constexpr FHFILETYPE FH_TEMP = 11;

// Relations of the start operations.
constexpr int FH_EQUAL = 0;
constexpr int FH_LESS = 1;
constexpr int FH_LESS_OR_EQUAL = 2;
constexpr int FH_GREATER = 3;
constexpr int FH_GREATER_OR_EQUAL = 4;

struct tagFHFILETYPENAME {
    const KSTCHAR_T* name;
    FHFILETYPE code;
};
using FHFILETYPENAME = tagFHFILETYPENAME;

// Rows 1 to 11 in code order, closed by {null, 0}.
extern const FHFILETYPENAME FHFileTypeCodes[12];
// Rows 1 to 11, then {"Undefined", 0}, closed by {null, 0}.
extern const FHFILETYPENAME FHFileTypeNames[13];

// The code of `Name` (DBCStrCmpS), 0 when no row matches.
FHFILETYPE FHFileTypeOfName(const KSTCHAR_T* Name);
// The name of `Code`; "Undefined" for a code without a row of its own.
const KSTCHAR_T* FHNameOfFileType(FHFILETYPE Code);
