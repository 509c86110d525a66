// The formatting engine behind ks_sprintf_s: printf's conversions as the C
// standard defines them in the "C" locale, with the same text on every
// platform. Floating-point numbers go through std::to_chars, so neither the
// process's locale (LC_NUMERIC) nor the run-time library's exponent width
// changes what is written.
#pragma once

#include <cstdarg>
#include <cstddef>

// Marks a function whose parameter number `format_at` is a printf format for
// the values from parameter number `values_at`, so the compiler checks calls by C99's rules
// (those of FormatInto, and of the C library of both builds: mingw's C++
// headers select its C99 printf). GCC names that archetype gnu_printf,
// clang only knows printf.
#if defined(__clang__)
#define KS_PRINTF_FORMAT(format_at, values_at) [[gnu::format(printf, format_at, values_at)]]
#else
#define KS_PRINTF_FORMAT(format_at, values_at) [[gnu::format(gnu_printf, format_at, values_at)]]
#endif

namespace ks::text {

// Formats into `out`, which holds `size` characters including the NUL:
// at most `size` - 1 characters are written, then a NUL (nothing at all when
// `size` is 0). Returns the number of characters written.
//
// Supported: the flags - + space # 0, width and precision (also as *), the
// length modifiers hh h l ll j z t L and the conversions d i u o x X c s p
// f F e E g G a A and %. "%n" takes its argument and writes nothing; long
// double arguments are formatted at double precision; wide characters outside
// 0-255 become '?'. An unknown conversion is copied as written.
std::size_t FormatInto(char* out, std::size_t size, const char* format, va_list args) noexcept;

}  // namespace ks::text
