// The application's UTF-16 text (SQL_C_WCHAR: 2-byte units on every
// platform) and the system's code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ks::driver::convert {

// The UTF-16 units of `text`, one per character.
std::u16string WidenText(std::string_view text);

// `count` units read from `data` (which need not be aligned) as code page
// text; false when a unit has no character there.
bool NarrowText(const void* data, std::size_t count, std::string& text);

// The units before the first NUL unit of `data`.
std::size_t WideLength(const void* data);

}  // namespace ks::driver::convert
