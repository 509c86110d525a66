// Texts a shop's files hold that the comparison of texts treats apart from
// their bytes: a tab and other bytes below the blank, NULs inside, at the
// end and filling a field (COBOL LOW-VALUES), the soft hyphen that weighs
// nothing, ligatures beside the letters they sort as ("ss" and the sharp
// s, "oe" and its ligature), trailing and leading blanks, case, bytes above
// 127. Each is written into a statement as an expression of the engine's
// own (CHAR and CONCAT), so that no statement text holds a byte it refuses.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ks::enginepaths {

// The fixed texts, some of them NULL when read (blanks and NULs alone).
const std::vector<std::string>& AwkwardTexts();

// `count` more texts of up to `width` bytes drawn by `seed` from the bytes
// the fixed ones are made of.
std::vector<std::string> DrawnTexts(std::uint32_t seed, int count, int width);

// The stored texts of a test: every awkward one, some twice, and drawn
// ones, in an order of `random`.
std::vector<std::string> StoredTexts(std::mt19937& random);

// The tables of a test over `stored`: K holds the texts with a key on
// CODE (IDs from 1 in their order, then a NULL), U the same rows without
// one, P the same values as V by PID, ONE a single row.
std::vector<std::string> StoredTextTables(const std::vector<std::string>& stored);

// An SQL expression whose value is `text`: a literal where its bytes are
// printable ASCII, else CHAR and CONCAT of its parts.
std::string TextExpression(const std::string& text);

}  // namespace ks::enginepaths
