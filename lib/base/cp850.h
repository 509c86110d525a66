// The OEM code page (850) against the system's ANSI code page (cp1252),
// character by character as both stand in Unicode. The lower halves are the
// same. Of the upper halves, code page 850 alone has the line and block
// graphics, dotless i, the double low line and the black square; cp1252
// alone has the euro sign, typographic quotes and dashes, the letters with
// caron and a few more. Such a character has no counterpart: it is reported,
// never replaced by a look-alike or a question mark.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace ks::text {

// The cp1252 byte of an OEM byte and the other way round; none when the
// other code page lacks the character.
std::optional<unsigned char> OemToAnsiByte(unsigned char oem) noexcept;
std::optional<unsigned char> AnsiToOemByte(unsigned char ansi) noexcept;

inline constexpr std::size_t kAllConverted = static_cast<std::size_t>(-1);

// Converts `text` in place and answers kAllConverted; when a character has
// no counterpart, leaves all of `text` as it was and answers its position.
std::size_t OemToAnsiInPlace(std::span<unsigned char> text) noexcept;
std::size_t AnsiToOemInPlace(std::span<unsigned char> text) noexcept;

}  // namespace ks::text
