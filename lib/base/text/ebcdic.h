// Conversion of EBCDIC data fields to and from ASCII (a PC code page) by two
// fixed 256-byte tables.
#pragma once

#include <cstdint>

// Replace each of the first `length` bytes of `buffer` (none when `length`
// is 0 or less) by its ASCII or EBCDIC counterpart, in place.
void ks_ebc2asc(void* buffer, int32_t length) noexcept;
void ks_asc2ebc(void* buffer, int32_t length) noexcept;
