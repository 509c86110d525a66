// Small text operations of the base layer: a bounded copy that always
// terminates, formatting, numbers and pointers as text, hexadecimal digits,
// case mapping of the ANSI code page (cp1252) and powers of ten.
//
// None of them allocates, reports through a queue or depends on the C
// library's locale: numbers always use "." as decimal point, and case mapping
// follows cp1252 on every platform.
#pragma once

#include <cstdint>

#include "lib/base/text/printformat.h"

// Copies at most `Count` - 1 characters of `Source` (null: none) into
// `Target`, fills the rest of the first `Count` - 1 places with NULs and
// always writes a NUL at place `Count` - 1. Nothing is written when `Target`
// is null or `Count` is below 1. Returns `Target`.
char* ks_strncpyz_s(char* Target, const char* Source, int Count);

// printf-style formatting into `String`, which holds `Size` characters
// including the NUL. The text is cut to `Size` - 1 characters and always
// terminated. Returns the number of characters written (0 when `String` is
// null or `Size` is below 1). Floating-point numbers are formatted the same
// way on every platform and in every locale (two-digit exponents at least);
// "%n" writes nothing.
KS_PRINTF_FORMAT(3, 4) int ks_sprintf_s(char* String, int Size, const char* Format, ...);

// The decimal text of `Long`, cut to `cDigits` - 1 characters. Returns `Digits`.
char* ks_ltoa_s(int32_t Long, char* Digits, int cDigits);

// The value of `Ptr` as upper-case hexadecimal text, two digits per byte of a
// pointer, most significant first (16 digits on 64-bit), cut to `cDigits` - 1
// characters. Nothing is written when `Digits` is null or `cDigits` is below 1.
// Returns `Digits`.
char* ks_ptrtoa_s(const void* Ptr, char* Digits, int cDigits);

// The value of a hexadecimal digit ('0'-'9', 'a'-'f', 'A'-'F'), else -1.
int ks_ctox_s(char Char);

// Writes the decimal text of the unsigned number held in the `Length` (0 to
// 16) bytes at `Bytes`, the least significant byte first when `LittleEndian`
// is nonzero, else last. The text has at least one digit and is padded with
// leading zeros to `MinPrecision` digits. Returns 1, or 0 without touching
// `String` when an argument is out of range or the text and its NUL do not
// fit `cStringMax`.
int ks_xtostr_s(const unsigned char* Bytes, int Length, int LittleEndian, char* String,
                int cStringMax, int MinPrecision);

// Case mapping of cp1252, one character or the first `Length` characters of
// `Buffer` in place (none when `Length` is below 1).
char ks_tolower_s(char Char);
char ks_toupper_s(char Char);
void ks_tolowerbuf_s(char* Buffer, int32_t Length);
void ks_toupperbuf_s(char* Buffer, int32_t Length);

// `x` times 10 to the power `y`; exact powers from a table for 0 <= y <= 18.
double ks_pow10(double x, int y);
