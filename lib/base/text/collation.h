// Ordering of text in the system's ANSI code page (cp1252).
//
// The default collation is Windows' string sort for English (US),
// case-sensitive, as CompareStringA gives it with SORT_STRINGSORT: strings
// compare first by their letters (symbols before digits before letters,
// '-' and '\'' being ordinary symbols, ligatures such as "ae" and the sharp s
// spelled out), then by accents, then by case. The soft hyphen and NUL weigh
// nothing. Both builds use the same tables, so rows sort identically on Linux
// and on Windows. The binary collation orders by unsigned byte values.
#pragma once

#include <cstdint>
#include <string_view>

namespace ks::text {

enum class Collation {
    kStringSort,  // Windows' string sort (the default)
    kBinary,      // unsigned bytes, a shorter prefix first
};

// The collation that Collate() follows, for the whole process.
void SetCollation(Collation collation) noexcept;
Collation CurrentCollation() noexcept;

// -1, 0 or 1 as `left` sorts before, equal to or after `right` under the
// current collation. Any bytes are accepted; nothing is trimmed.
int Collate(std::string_view left, std::string_view right) noexcept;

// Whether Collate(left, right) is 0, decided by the bytes alone where they
// suffice: texts whose first different byte (or end) is on both sides a
// byte of one sort unit that no other byte has are unequal in both
// collations.
bool CollateEqual(std::string_view left, std::string_view right) noexcept;

// Whether byte `b` is one sort unit that no other byte of one unit shares:
// two texts of such bytes alone are equal in both collations only where
// their bytes are.
bool OwnsSortUnit(unsigned char b) noexcept;

// One step of a text in the string sort, compared level by level.
struct SortUnit {
    uint16_t primary = 0;
    uint8_t diacritic = 0;
    uint8_t case_weight = 0;
    friend bool operator==(const SortUnit&, const SortUnit&) = default;
};

// The sort units byte `b` gives in the string sort, into `units`: none (it
// weighs nothing), one, or two (a ligature or the sharp s).
int SortUnitsOf(unsigned char b, SortUnit units[2]) noexcept;

// The two collations themselves, whatever the current one is.
int CollateStringSort(std::string_view left, std::string_view right) noexcept;
int CollateBinary(std::string_view left, std::string_view right) noexcept;

}  // namespace ks::text
