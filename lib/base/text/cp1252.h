// The system's ANSI code page (cp1252) and Unicode, as Windows converts
// between them (MultiByteToWideChar, WideCharToMultiByte without best fit):
// every byte but 0x80-0x9F is the code point of the same value; there sit
// typographic characters, and the five bytes without one (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control of their own value.
#pragma once

namespace ks::text {

char16_t Cp1252ToUnicode(char c) noexcept;

// The byte for `unit`, or '?' when cp1252 has no such character.
char Cp1252FromUnicode(char16_t unit) noexcept;

}  // namespace ks::text
