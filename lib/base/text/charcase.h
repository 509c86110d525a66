// Upper and lower case of the system's ANSI code page (cp1252), as Windows
// maps it (CharUpperA, CharLowerA and their buffer forms) on every platform:
// the ASCII letters, the accented letters 0xC0-0xDE (less the multiplication
// sign) and 0xE0-0xFE (less the division sign), S, O-E and Z with caron or
// ligature at 0x8A/0x9A, 0x8C/0x9C and 0x8E/0x9E, and y with diaeresis at
// 0x9F/0xFF. The sharp s and the micro sign have no upper case and stay.
// The mapping never depends on the C library's locale.
#pragma once

#include <cstddef>

namespace ks::text {

char ToUpper(char c) noexcept;
char ToLower(char c) noexcept;

// Map the first `length` bytes of `buffer` in place.
void ToUpper(char* buffer, size_t length) noexcept;
void ToLower(char* buffer, size_t length) noexcept;

}  // namespace ks::text
