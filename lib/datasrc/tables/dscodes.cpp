// Native field types and their lengths, column lengths, file-type names, file formats, COBOL_TYPE.
#include "lib/datasrc/tables/dscodes.h"

#include "lib/cobol/fieldtypes.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/files/filetypes.h"
#include "lib/sqlparser/columnlength.h"

namespace {

// Translates between the numeric codes that describe a stored field and works out how many bytes a
// field takes. One table of native type, COBOL code and flag serves both directions: GetCobolType
// searches it by native type, GetNativeType by the code in the low nibble. The high nibble carries
// the date subtype, written by SubtypeNibble and read back by GetSubType, which tries each subtype
// in turn. Several native types share a code, so the way back also needs the flags, the data
// format and the order of the rows. Catalogs of version 2 may hold a different five-bit code,
// which both readers check for first.
struct CobolTypeRow {
    int native;
    int cobol;
    int flag;
};

// Searched in this order; the end row stands for every other native type.
constexpr CobolTypeRow kCobolTypes[] = {
    {1, 255, 0}, {2, 255, 0}, {3, 255, 0}, {4, 255, 0},   {10, 0, 0},   {11, 4, 0},   {12, 1, 0},
    {13, 5, 0},  {14, 2, 0},  {15, 7, 0},  {16, 8, 0},    {17, 9, 0},   {18, 10, 0},  {19, 3, 0},
    {20, 6, 0},  {21, 11, 0}, {22, 12, 0}, {23, 13, 0},   {24, 14, 0},  {25, 15, 0},  {26, 7, 0},
    {27, 8, 0},  {28, 7, 0},  {29, 8, 0},  {30, 4, 0x10}, {40, 255, 0}, {41, 255, 0}, {42, 255, 0},
};
// Its code 255 has every bit set, so ORing in a subtype nibble leaves it unchanged.
constexpr CobolTypeRow kCobolTypeEnd = {0, 255, 0};

// Date subtype 1 to 9 and its high nibble.
int SubtypeNibble(int subtype) {
    // Subtypes 1 to 8 take 0x80 to 0xF0. Subtype 9 would come to 0x100 by the same sum and not fit
    // in the byte, so it gets the free nibble 0x70.
    switch (subtype) {
        case 9:
            return 0x70;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            return 0x70 + subtype * 0x10;
        default:
            return 0;
    }
}

// Bit 0x80 tells the two encodings apart within version 2: a byte with it set is read as nibbles
// even there.
bool IsLayoutTwo(int version, int cobol_type) {
    return version == 2 && (cobol_type & 0x80) == 0;
}

}  // namespace

DBCLEN DSGetColumnLengthS(int /*FileType*/, int SqlType, DBCLEN Precision, int /*Scale*/) {
    return static_cast<DBCLEN>(ks::sql::ColumnStorageLength(SqlType, Precision));
}

// Types sized by their digits give 0 for a negative precision, while fixed-size types ignore
// precision altogether. Unlisted types give 0 as well.
DBCLEN DSGetNativeLength(int NativeType, DBCLEN Precision, int Scale) {
    DBCLEN p = Precision;
    bool no_digits = p < 0;
    switch (NativeType) {
        case 1:
        case 2:
        case 4:
        case 14:
        case 15:
        case 16:
        case 26:
        case 27:
        case 28:
        case 29:
        case 51:
        case 62:
        case 63:
        case 66:
        case 80:
        case 85:
            return no_digits ? 0 : p;
        case 10:
        case 11:
            // Two digits to a byte plus a half byte for the sign, rounded up: 4 and 5 digits both
            // take 3 bytes.
            return no_digits ? 0 : (p + 2) / 2;
        case 12:
        case 19:
            // A negative precision is not filtered here but handed on to BinaryBytes; the second
            // argument is what separates these types from 13 and 20.
            return ks::cobol::BinaryBytes(p, false);
        case 13:
        case 20:
            return ks::cobol::BinaryBytes(p, true);
        case 17:
        case 18:
        case 24:
        case 31:
        case 32:
            return no_digits ? 0 : p + 1;
        case 21:
            return 4;
        case 22:
            return 8;
        case 23:
            // Packed digits without a sign half byte, so 4 digits take 2 bytes, where types 10 and
            // 11 need 3.
            return no_digits ? 0 : (p + 1) / 2;
        case 25:
            return 21;
        case 30: {
            if (no_digits) {
                return 0;
            }
            // The scale is clamped to 0 to p so that neither digit count below can go negative.
            int s = Scale < 0 ? 0 : (Scale > p ? p : Scale);
            // Integer and fraction digits are paired separately, each rounded up, with one byte
            // more. Precision 7 and scale 3 give 2 + 2 + 1 = 5.
            return (p - s + 1) / 2 + (s + 1) / 2 + 1;
        }
        case 40:
        case 41:
            return 6;
        case 42:
            return 16;
        case 50:
        case 54:
        case 57:
        case 58:
        case 83:
            return 8;
        case 52:
        case 53:
        case 59:
            return 2;
        case 55:
        case 56:
        case 60:
        case 61:
        case 81:
        case 82:
            return 4;
        case 64:
            return 3;
        case 65:
            return 1;
        default:
            return 0;
    }
}

int DSFileTypeFromStringS(const KSTCHAR_T* String, DBCLEN cString) {
    // The list ends at the row whose name is null.
    for (const FHFILETYPENAME* row = FHFileTypeNames; row->name != nullptr; ++row) {
        if (DBCStrCmpS(row->name, DBC_NTS, String, cString) == 0) {
            return row->code;
        }
    }
    return 0;
}

const KSTCHAR_T* DSStringFromFileTypeS(int FileType) {
    return FHNameOfFileType(FileType);
}

// Format 0 is a real answer, for file type 1, so "none" has to be -1.
int GetFileFormat(int FileType) {
    switch (FileType) {
        case 1:
            return 0;
        case 2:
            return 41;
        case 3:
            return 40;
        case 4:
            return 61;
        case 5:
            return 60;
        case 6:
            return 5;
        case 7:
            return 70;
        case 8:
            return 50;
        case 9:
            return 90;
        case 10:
            return 80;
        case 13:
            return 71;
        case 11:
            return 100;
        default:
            return -1;
    }
}

// Native type 11 with subtype 2 gives 4 | 0x90 = 0x94. A native type not in the table gives 255
// whatever the subtype.
int GetCobolType(int NativeType, int SubType, int* Flags) {
    const CobolTypeRow* found = &kCobolTypeEnd;
    for (const CobolTypeRow& row : kCobolTypes) {
        if (row.native == NativeType) {
            found = &row;
            break;
        }
    }
    // The bits are ORed in, so the caller must have initialised the value; bits already there are
    // kept.
    if (Flags != nullptr) {
        *Flags |= found->flag;
    }
    return found->cobol | SubtypeNibble(SubType);
}

// Decides in stages, and the order matters: the SQL type alone for character, bit and binary
// columns, then defaults for a missing COBOL_TYPE, then the version 2 codes, then the data format,
// and last the shared table.
int GetNativeType(int SqlType, int Version, int DataFormat, int CobolType, int Flags) {
    switch (SqlType) {
        case DBC_SQL_CHAR:
        case DBC_SQL_VARCHAR:
        case DBC_SQL_LONGVARCHAR:
            return 1;
        case DBC_SQL_BIT:
            return 12;
        case DBC_SQL_BINARY:
        case DBC_SQL_VARBINARY:
        case DBC_SQL_LONGVARBINARY:
            return 4;
        default:
            break;
    }
    if (CobolType == -1) {
        switch (SqlType) {
            case DBC_SQL_NUMERIC:
                return 11;
            case DBC_SQL_DECIMAL:
                // Without a stored byte the data format is the only hint to how the sign of a
                // decimal is kept.
                return DataFormat == DS_DATAFORMAT_MBP      ? 26
                       : DataFormat == DS_DATAFORMAT_REALIA ? 28
                                                            : 15;
            case DBC_SQL_INTEGER:
            case DBC_SQL_SMALLINT:
            case DBC_SQL_TINYINT:
                return 20;
            case DBC_SQL_FLOAT:
            case DBC_SQL_DOUBLE:
                return 22;
            case DBC_SQL_REAL:
                return 21;
            case DBC_SQL_DATE:
            case DBC_SQL_TYPE_DATE:
                return 40;
            case DBC_SQL_TIME:
            case DBC_SQL_TYPE_TIME:
                return 41;
            case DBC_SQL_TIMESTAMP:
            case DBC_SQL_TYPE_TIMESTAMP:
                return 42;
            default:
                break;
        }
    }
    // Codes not listed here go on to the low-nibble lookup below.
    if (IsLayoutTwo(Version, CobolType)) {
        switch (CobolType & 0x1F) {
            case 13:
            case 15:
            case 16:
            case 17:
            case 18:
                return 14;
            case 19:
            case 20:
                return 10;
            default:
                break;
        }
    }
    int low = CobolType & 0x0F;
    // This must come before the table search, which would find code 7 first in the row of native
    // type 15 and never reach 26 or 28.
    if (DataFormat == DS_DATAFORMAT_MBP && (low == 7 || low == 8)) {
        return low == 7 ? 26 : 27;
    }
    if (DataFormat == DS_DATAFORMAT_REALIA && (low == 7 || low == 8)) {
        return low == 7 ? 28 : 29;
    }
    for (const CobolTypeRow& row : kCobolTypes) {
        // A row with a flag needs that bit, and a row without one needs bit 0x10 clear. Code 4
        // thus gives 11 with the bit clear and 30 with it set. The 255 rows cannot match, since
        // low is at most 15.
        bool fits = row.flag == 0 ? (Flags & 0x10) == 0 : (Flags & row.flag) != 0;
        if (row.cobol == low && fits) {
            return row.native;
        }
    }
    return 0;
}

int GetSubType(int Version, int CobolType) {
    // Masked like a stored byte, -1 would give nibble 0xF0 and pass for subtype 8.
    if (CobolType == -1) {
        return 0;
    }
    if (IsLayoutTwo(Version, CobolType)) {
        switch (CobolType & 0x1F) {
            case 13:
            case 19:
                return 1;
            case 14:
                return 3;
            case 15:
            case 18:
                return 2;
            case 16:
                return 4;
            case 17:
                return 6;
            default:
                return 0;
        }
    }
    // The nibble is matched against what SubtypeNibble writes, so the two stay in step: 0x94 has
    // nibble 0x90 and gives 2. Nibbles 0x00 to 0x60 belong to no subtype and give 0.
    int nibble = CobolType & 0xF0;
    for (int subtype = 1; subtype <= 9; ++subtype) {
        if (SubtypeNibble(subtype) == nibble) {
            return subtype;
        }
    }
    return 0;
}
