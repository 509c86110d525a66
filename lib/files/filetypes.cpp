// File-type codes and their names, both ways.
#include "lib/files/filetypes.h"

#include "lib/dbc/strings/dbcstring.h"

// The eleven rows both tables start with. A new row also means raising both array sizes, here and
// in the header.
#define KS_FILE_TYPE_ROWS                                                                        \
    {"Micro Focus", 1}, {"CA-Realia 16 Bit", 2}, {"CA-Realia 32 Bit", 3}, {"mbp 1K", 4},         \
        {"mbp 4K", 5}, {"Btrieve", 6}, {"C-ISAM", 7}, {"D-ISAM", 8}, {"VSAM", 9}, {"BKS", 10}, { \
        "Temp", 11                                                                               \
    }

const FHFILETYPENAME FHFileTypeCodes[12] = {KS_FILE_TYPE_ROWS, {nullptr, 0}};
// The "Undefined" row must follow the real ones, since its code 0 ends the search in
// FHNameOfFileType.
const FHFILETYPENAME FHFileTypeNames[13] = {KS_FILE_TYPE_ROWS, {"Undefined", 0}, {nullptr, 0}};

#undef KS_FILE_TYPE_ROWS

FHFILETYPE FHFileTypeOfName(const KSTCHAR_T* Name) {
    for (const FHFILETYPENAME* row = FHFileTypeCodes; row->name != nullptr; ++row) {
        if (DBCStrCmpS(row->name, DBC_NTS, Name, DBC_NTS) == 0) {
            return row->code;
        }
    }
    return FH_UNDEFINED;
}

const KSTCHAR_T* FHNameOfFileType(FHFILETYPE Code) {
    const FHFILETYPENAME* row = FHFileTypeNames;
    // Code 7 stops at "C-ISAM"; 0 or 42 runs on to "Undefined", so the null row is never reached.
    while (row->code != FH_UNDEFINED && row->code != Code) {
        ++row;
    }
    return row->name;
}
