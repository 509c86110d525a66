// The profile reader: sections, keys and values of one reading of a file, and the file's path.
#include "lib/dbc/config/profile_text.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "lib/base/platform/threads/mutex.h"
#include "lib/base/platform/files/windir.h"
#include "lib/dbc/config/profile_file.h"

namespace ks::profile {

namespace {

bool IsWhite(char c) {
    // The range from tab to carriage return also takes in the line feed, so trimming a raw line on
    // the right removes its line end too.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsWhite(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsWhite(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The name runs from the bracket to the first ']', with inner blanks kept and whatever follows
// ignored. "[]" gives an empty name, which differs from nullopt: it still ends the section before
// it.
std::optional<std::string_view> HeaderName(std::string_view line) {
    std::string_view text = TrimLeft(line);
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    size_t close = text.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return text.substr(1, close - 1);
}

// A line that is neither a header, a blank line nor a comment.
struct EntryLine {
    std::string_view key;
    bool found_by_lookup;   // the key was ended by "=" or by the line end
    std::string_view rest;  // what follows the "="
};

std::optional<EntryLine> ParseEntry(std::string_view line) {
    std::string_view text = TrimLeft(line);
    // Past this check the text starts with a character that is neither white space, ';' nor '=',
    // so a parsed key is never empty.
    if (text.empty() || text.front() == ';' || text.front() == '=') {
        return std::nullopt;
    }
    // Whichever of the two comes first decides. "a = 1;x" gives key "a" and rest " 1;x", while
    // "a;b=1" gives key "a" with found_by_lookup false: KeyNames lists it, but Value passes over
    // it.
    size_t end = text.find_first_of(";=");
    if (end == std::string_view::npos) {
        return EntryLine{TrimRight(text), true, {}};
    }
    bool assigned = text[end] == '=';
    return EntryLine{TrimRight(text.substr(0, end)), assigned,
                     assigned ? text.substr(end + 1) : std::string_view()};
}

// Inside quotes a semicolon is plain text and a doubled quote stands for one, so 'it''s;ok'
// becomes it's;ok. Text after the closing quote is dropped; without a closing quote the value runs
// to the end of the line.
std::string DecodeValue(std::string_view rest) {
    std::string_view text = TrimLeft(rest);
    std::string value;
    if (!text.empty() && (text.front() == '"' || text.front() == '\'')) {
        char quote = text.front();
        for (size_t i = 1; i < text.size(); ++i) {
            if (text[i] == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    value += quote;
                    ++i;
                    continue;
                }
                break;
            }
            value += text[i];
        }
    } else {
        value = text.substr(0, text.find(';'));
    }
    // Trimming comes after unquoting, so blanks at the end of a quoted value go as well, as does
    // the line end that an unclosed quote took in.
    value.resize(TrimRight(value).size());
    return value;
}

// Index range of the lines between the first header of `section` and the
// next header.
std::optional<std::pair<size_t, size_t>> FindSection(const std::vector<std::string>& lines,
                                                     std::string_view section) {
    size_t i = 0;
    // A line that is no header yields nullopt, which equals no section name. Names must match
    // exactly, letter case included.
    while (i < lines.size() && HeaderName(lines[i]) != section) {
        ++i;
    }
    if (i == lines.size()) {
        return std::nullopt;
    }
    // Steps past the header. For the lines "[A]", "x=1", "[B]", section "A" gives the range 1 to
    // 2, end excluded; a header directly followed by another gives an empty range.
    size_t first = ++i;
    while (i < lines.size() && !HeaderName(lines[i])) {
        ++i;
    }
    return std::make_pair(first, i);
}

// The reader's lock lives as long as the process: it is never destroyed
// while another thread might still wait for it.
ks::os::CriticalSection& ReaderLock() {
    static auto* lock = new ks::os::CriticalSection;
    return *lock;
}

}  // namespace

std::string ProfilePath(std::string_view file_name) {
    if (file_name.find_first_of("\\/") != std::string_view::npos) {
        return std::string(file_name);
    }
    return ks::os::WindowsDirectory() + ks::os::PathSeparator() + std::string(file_name);
}

ProfileText::ProfileText(std::vector<std::string> lines) : lines_(std::move(lines)) {}

// The views point into lines_ and are valid only as long as this object keeps its lines. A section
// name that occurs twice is listed twice.
std::vector<std::string_view> ProfileText::SectionNames() const {
    std::vector<std::string_view> names;
    for (const std::string& line : lines_) {
        std::optional<std::string_view> name = HeaderName(line);
        if (name && !name->empty()) {
            names.push_back(*name);
        }
    }
    return names;
}

std::vector<std::string_view> ProfileText::KeyNames(std::string_view section) const {
    std::vector<std::string_view> keys;
    for (std::string_view line : SectionLines(section)) {
        if (std::optional<EntryLine> entry = ParseEntry(line)) {
            keys.push_back(entry->key);
        }
    }
    return keys;
}

std::optional<std::string> ProfileText::Value(std::string_view section,
                                              std::string_view key) const {
    for (std::string_view line : SectionLines(section)) {
        std::optional<EntryLine> entry = ParseEntry(line);
        // The first matching key wins. A key standing alone on its line matches too and gives an
        // empty value, not nullopt, so a caller's default is not used for it.
        if (entry && entry->found_by_lookup && entry->key == key) {
            return DecodeValue(entry->rest);
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> ProfileText::SectionLines(std::string_view section) const {
    std::vector<std::string_view> lines;
    if (auto range = FindSection(lines_, section)) {
        for (size_t i = range->first; i < range->second; ++i) {
            lines.push_back(lines_[i]);
        }
    }
    return lines;
}

std::optional<ProfileText> LoadProfile(std::string_view file_name) {
    std::string path = ProfilePath(file_name);
    // Held only while the file is read; the parsing afterwards works on the caller's own copy of
    // the lines and needs no lock.
    std::lock_guard<ks::os::CriticalSection> hold(ReaderLock());
    std::optional<std::vector<std::string>> lines = ReadProfileLines(path);
    if (!lines) {
        return std::nullopt;
    }
    return ProfileText(std::move(*lines));
}

std::string LookupOrEmpty(std::string_view file_name, std::string_view section,
                          std::string_view key) {
    std::optional<ProfileText> profile = LoadProfile(file_name);
    if (!profile) {
        return {};
    }
    return profile->Value(section, key).value_or(std::string());
}

DBCLEN CopyOut(std::string_view text, KSTCHAR_T* buffer, DBCLEN capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    // One place is kept for the NUL: "abcdef" with capacity 5 is cut to "abcd" and 4 is returned.
    // The check above keeps the subtraction from wrapping.
    size_t count = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    text.copy(buffer, count);
    buffer[count] = '\0';
    return static_cast<DBCLEN>(count);
}

}  // namespace ks::profile
