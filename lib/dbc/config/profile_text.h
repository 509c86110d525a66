// The library's own profile (initialization file) reader, as a parsed view of
// one reading of the file. Every lookup reads the file anew, so a change to
// the file counts from the next lookup on; nothing is cached.
//
// Rules of the format:
// - A section header is a line whose first non-white character is "[" and
//   that holds a "]"; the name is the text between the "[" and the first "]",
//   blanks included.
// - Any other line whose first non-white character is neither ";" nor "=" is
//   an entry. Its key runs to the first ";" or "=" without trailing white
//   space. A key ended by ";" is listed but never found by a lookup; a key
//   with neither has an empty value.
// - A value starts after the "=" and its leading white space. Quoted with " or
//   ' it runs to the matching quote (a doubled quote stands for one), else to
//   the first ";". Trailing white space (the line end too) is dropped.
// - Names and keys compare byte for byte; the first header of a name counts.
// Lines may be of any length.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/types.h"

namespace ks::profile {

// The file a profile name stands for: a name holding a backslash or a slash
// is a path; any other name lies in the Windows directory.
std::string ProfilePath(std::string_view file_name);

class ProfileText {
  public:
    // Raw lines, each with its line end as read.
    explicit ProfileText(std::vector<std::string> lines);

    // Names of all section headers, in file order (empty names left out).
    std::vector<std::string_view> SectionNames() const;
    // Keys of the section's entries in file order, those ended by ";" too;
    // empty when the section is missing.
    std::vector<std::string_view> KeyNames(std::string_view section) const;
    // Value of the first entry of `key` in the section; nullopt when the
    // section or the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // The raw lines between the section's header and the next header.
    std::vector<std::string_view> SectionLines(std::string_view section) const;

  private:
    std::vector<std::string> lines_;
};

// Reads the profile that `file_name` names (see ProfilePath); nullopt when the
// file cannot be opened. Readings of all threads take turns.
std::optional<ProfileText> LoadProfile(std::string_view file_name);

// The value of one entry, or the empty string when the file, the section or
// the key is missing.
std::string LookupOrEmpty(std::string_view file_name, std::string_view section,
                          std::string_view key);

// Copies `text` into a caller's buffer of `capacity` characters (NUL
// included), cut silently; the number of characters copied. Nothing is
// written to a null buffer or one without room.
DBCLEN CopyOut(std::string_view text, KSTCHAR_T* buffer, DBCLEN capacity);

}  // namespace ks::profile
