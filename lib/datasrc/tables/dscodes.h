// The vocabulary of the data sources: native field types and their storage
// lengths, column lengths by SQL type, file-type names and file formats,
// and the COBOL_TYPE byte of the catalog that encodes a native type and a
// date subtype.
#pragma once

#include "lib/dbc/messages/types.h"

// Native field types: how a column is stored in the record.
constexpr int DS_NATIVE_TEXT = 1;
constexpr int DS_NATIVE_UNCONVERTED = 2;
constexpr int DS_NATIVE_BYTES = 4;
constexpr int DS_NATIVE_COMP3_UNSIGNED = 10;
constexpr int DS_NATIVE_COMP3 = 11;
constexpr int DS_NATIVE_COMP4_UNSIGNED = 12;
constexpr int DS_NATIVE_COMP4 = 13;
constexpr int DS_NATIVE_DISPLAY = 14;
constexpr int DS_NATIVE_DISPLAY_TRAILING = 15;
constexpr int DS_NATIVE_DISPLAY_LEADING = 16;
constexpr int DS_NATIVE_DISPLAY_TRAILING_SEPARATE = 17;
constexpr int DS_NATIVE_DISPLAY_LEADING_SEPARATE = 18;
constexpr int DS_NATIVE_COMP5_UNSIGNED = 19;
constexpr int DS_NATIVE_COMP5 = 20;
constexpr int DS_NATIVE_COMP1 = 21;
constexpr int DS_NATIVE_COMP2 = 22;
constexpr int DS_NATIVE_COMP6 = 23;
constexpr int DS_NATIVE_MBP_COMP = 24;
constexpr int DS_NATIVE_MBP_COMP2 = 25;
constexpr int DS_NATIVE_MBP_DISPLAY_TRAILING = 26;
constexpr int DS_NATIVE_MBP_DISPLAY_LEADING = 27;
constexpr int DS_NATIVE_CA_DISPLAY_TRAILING = 28;
constexpr int DS_NATIVE_CA_DISPLAY_LEADING = 29;
constexpr int DS_NATIVE_INFORMIX_DECIMAL = 30;
constexpr int DS_NATIVE_DATE = 40;
constexpr int DS_NATIVE_TIME = 41;
constexpr int DS_NATIVE_TIMESTAMP = 42;
constexpr int DS_NATIVE_AMOUNT = 50;
constexpr int DS_NATIVE_BLOB = 51;
constexpr int DS_NATIVE_CHAINID = 52;
constexpr int DS_NATIVE_CURRENCY = 53;
constexpr int DS_NATIVE_CURRENCYRATE = 54;
constexpr int DS_NATIVE_CURRENCYSYMBOL = 55;
constexpr int DS_NATIVE_NAMED_DATE = 56;
constexpr int DS_NATIVE_DATETIME = 57;
constexpr int DS_NATIVE_DOUBLE = 58;
constexpr int DS_NATIVE_INTEGER = 59;
constexpr int DS_NATIVE_LONG = 60;
constexpr int DS_NATIVE_RECID = 61;
constexpr int DS_NATIVE_STRING = 62;
constexpr int DS_NATIVE_TEXTFIELD = 63;
constexpr int DS_NATIVE_NAMED_TIME = 64;
constexpr int DS_NATIVE_BYTE = 65;
constexpr int DS_NATIVE_RAW = 66;
constexpr int DS_NATIVE_BTRIEVE_NUMERIC = 80;
constexpr int DS_NATIVE_BTRIEVE_DATE = 81;
constexpr int DS_NATIVE_BTRIEVE_TIME = 82;
constexpr int DS_NATIVE_BTRIEVE_TIMESTAMP = 83;
constexpr int DS_NATIVE_BTRIEVE_CURRENCY = 84;
constexpr int DS_NATIVE_LARGE_OBJECT = 85;

// COBOL data formats of the catalog.
constexpr int DS_DATAFORMAT_MICRO_FOCUS = 1;
constexpr int DS_DATAFORMAT_MBP = 2;
constexpr int DS_DATAFORMAT_REALIA = 3;

// Storage length of a column of `SqlType` and `Precision`: the parser's rule
// (lib/sqlparser/columnlength.h); file type and scale do not matter.
DBCLEN DSGetColumnLengthS(int FileType, int SqlType, DBCLEN Precision, int Scale);
// Storage length of a field of `NativeType` for `Precision` digits.
DBCLEN DSGetNativeLength(int NativeType, DBCLEN Precision, int Scale);

// The file-type code of a name, 0 when not listed.
int DSFileTypeFromStringS(const KSTCHAR_T* String, DBCLEN cString);
// The name of a file-type code, "Undefined" when not listed.
const KSTCHAR_T* DSStringFromFileTypeS(int FileType);

// The default FILE_FORMAT of a file type, -1 for none.
int GetFileFormat(int FileType);
// The COBOL_TYPE byte of a native type and date subtype; `Flags` receives
// the bits to OR into the column's FLAGS byte.
int GetCobolType(int NativeType, int SubType, int* Flags);
// The native type of a stored COBOL_TYPE `CobolType` (-1: none) for a column
// of `SqlType` and FLAGS byte `Flags`, in a catalog of layout `Version` and
// `DataFormat`.
int GetNativeType(int SqlType, int Version, int DataFormat, int CobolType, int Flags);
int GetSubType(int Version, int CobolType);
