// The writer of the settings export file.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "lib/base/platform/process/localdate.h"
#include "lib/base/platform/files/windir.h"
#include "tools/settings/settingsfile.h"

namespace ks::settings {

namespace {

// Builds the settings export as text and puts it on disk, in two separate steps.
// FormatSettingsFile writes a header with the caller's stamp, then the chosen sections of
// program.written with their values from the table, quoting a text where the reader needs it.
// WriteSettingsFile stores any finished text, so a value that cannot be represented comes to light
// in formatting, without a file being touched.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The range from tab to carriage return covers codes 9 to 13, so line feed, vertical tab and form
// feed count too.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether the profile reader would take `text` back other than written
// without quotes.
bool NeedsQuotes(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // A quote matters only at the front: a"b goes out plain, while "a" is written as """a""".
    return text.find(';') != std::string_view::npos || text.front() == '"' || text.front() == '\'' ||
           IsBlank(text.front());
}

// Why no reader could take `text` back as it is: a line break or a NUL ends
// the line, and white space at the end is dropped even inside quotes.
const char* Unwritable(std::string_view text) {
    // The length 3 is given explicitly because a view made from the bare literal would end before
    // the NUL.
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return " holds a line break or a NUL";
    }
    if (!text.empty() && IsWhiteSpace(text.back())) {
        return " ends in white space";
    }
    return nullptr;
}

// Doubles each double quote inside the text, so a;"b" becomes "a;""b""". Single quotes are left as
// they are.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string ErrnoText(int code) { return std::generic_category().message(code); }

}  // namespace

// Time, two blanks, then month before day and a two-digit year: 7 March 2025 at 9:05 gives
// "09:05:00  03/07/25".
std::string GeneratedStamp() {
    const os::LocalTime now = os::Now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u  %02u/%02u/%02u", now.hour, now.minute, now.second,
                  now.date.month, now.date.day, static_cast<unsigned>(now.date.year % 100));
    return stamp;
}

Outcome FormatSettingsFile(const Program& program, const SettingTable& table, ItemSet items,
                           std::string_view stamp, std::string& text) {
    // Collected in a local string, so the caller's text is unchanged when a value makes the
    // formatting fail.
    std::string out;
    out += "; " + std::string(kProgramTitle) + "\n";
    out += "; Settings written by the KESTRUM configuration programs\n";
    out += "; Version: " + std::string(kFileVersion) + "\n";
    out += "; Generated: " + std::string(stamp) + "\n\n\n";
    for (const Section& section : program.written) {
        if (!items.Has(section.item)) {
            continue;
        }
        out += "[" + std::string(section.name) + "]\n";
        for (std::string_view key : section.keys) {
            const Setting* setting = table.Find(key);
            if (!setting) {
                continue;
            }
            out += std::string(key) + "=";
            if (setting->definition.kind == Kind::kNumber) {
                // Written signed, which DecimalValue reads back to the same number: -1 goes out as
                // "-1".
                out += std::to_string(setting->number);
            } else if (const char* why = Unwritable(setting->text)) {
                return Outcome::Failure("The value of " + std::string(key) + why +
                                        " and cannot be written to a settings file");
            } else {
                out += NeedsQuotes(setting->text) ? Quoted(setting->text) : setting->text;
            }
            out += "\n";
        }
        out += "\n";
    }
    text = std::move(out);
    return Outcome::Success();
}

Outcome WriteSettingsFile(const std::string& path, std::string_view text) {
    errno = 0;
    // Opening already empties an existing file, so its old content is gone even if the write below
    // fails. Text mode turns "\n" into the platform's line end.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file) {
        return Outcome::Failure("The file '" + path + "' cannot be written: " + ErrnoText(errno));
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the test because buffered data may reach the disk only now; a full disk can
    // show up at this point and not at the write.
    file.close();
    if (!file) {
        return Outcome::Failure("The file '" + path + "' could not be written completely: " +
                                ErrnoText(errno ? errno : EIO));
    }
    return Outcome::Success();
}

// A name with a slash or backslash is kept as given; a bare "a.ini" becomes "./a.ini" where the
// separator is "/", which ties it to the current directory.
std::string SettingsFilePath(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos) {
        return std::string(name);
    }
    return std::string(".") + os::PathSeparator() + std::string(name);
}

}  // namespace ks::settings
