// The OEM code page (850) against the system's ANSI code page (cp1252),
// character by character as both stand in Unicode. The lower halves are the
// same. Of the upper halves, code page 850 alone has the line and block
// graphics, dotless i, the double low line and the black square; cp1252
// alone has the euro sign, typographic quotes and dashes, the letters with
// caron and a few more. Such a character has no counterpart, which the
// conversions say rather than choose a substitute.
#pragma once

#include <optional>

namespace ks::text {

// The cp1252 byte of an OEM byte and the other way round; none when the
// other code page lacks the character.
std::optional<unsigned char> OemToAnsiByte(unsigned char oem) noexcept;
std::optional<unsigned char> AnsiToOemByte(unsigned char ansi) noexcept;

}  // namespace ks::text
