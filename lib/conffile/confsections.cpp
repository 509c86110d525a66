// The server sections of "kestrum.ini": locations and file paths, their connection and code table.
#include "lib/conffile/confsections.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/config/codetable.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/config/profile_text.h"
#include "lib/dbc/strings/splitpath.h"

namespace {

using ks::conf::ServerPath;
using ks::conf::SplitServerPath;
using ks::profile::CopyOut;

// The text without trailing blanks and NULs.
std::string_view Measured(const KSTCHAR_T* text, DBCLEN length) {
    DBCLEN count = DBCStrLenS(text, length);
    // A count of 0 or less must not reach the cast: a negative one would turn into a huge size_t.
    // It gives an empty view instead, which the callers test with empty().
    return count > 0 ? std::string_view(text, static_cast<size_t>(count)) : std::string_view();
}

std::string ServerEntry(std::string_view section, std::string_view key) {
    return ks::profile::LookupOrEmpty(kServerProfileName, section, key);
}

// The entry of a path's server; none for a path without a server part.
std::string FileServerEntry(std::string_view server, std::string_view key) {
    // Without this test a plain path such as "a.dat" would be looked up under a section with an
    // empty name.
    if (server.empty()) {
        return {};
    }
    return ServerEntry(server, key);
}

// Takes off an opening quote even when no closing one follows, and a closing one only if it is of
// the same kind: 'a' gives a, while "a' gives a'. Measured has already cut trailing blanks, so a
// closing quote is the last character here.
std::string_view StripQuotes(std::string_view path) {
    if (!path.empty() && (path.front() == '"' || path.front() == '\'')) {
        char quote = path.front();
        path.remove_prefix(1);
        // A path that is one lone quote is empty by now, and back() on an empty view is undefined.
        if (!path.empty() && path.back() == quote) {
            path.remove_suffix(1);
        }
    }
    return path;
}

// 1 with a connection string copied out; 0, leaving the buffer alone,
// without one.
int CopyConnect(const std::string& connect, KSTCHAR_T* buffer, DBCLEN capacity) {
    if (connect.empty()) {
        return 0;
    }
    CopyOut(connect, buffer, capacity);
    return 1;
}

DBCHANDLE LoadCodeTable(const std::string& file_name) {
    // An empty name means that no table is configured, so the loader is not called for it.
    return file_name.empty() ? nullptr : DBCLoadTranslationTableS(file_name.c_str());
}

}  // namespace

int CONFIsLocalLocationS(const KSTCHAR_T* Location, DBCLEN cLocation) {
    return Measured(Location, cLocation).empty() ? 1 : 0;
}

int CONFGetLocationPrefixS(const KSTCHAR_T* Location, DBCLEN cLocation, KSTCHAR_T* Buffer,
                           DBCLEN cBuffer) {
    std::string_view location = Measured(Location, cLocation);
    std::string prefix;
    if (!location.empty()) {
        // Built from the measured text, so "SRV1  " gives "//SRV1/" without the blanks.
        prefix = "//" + std::string(location) + "/";
    }
    CopyOut(prefix, Buffer, cBuffer);
    return 1;
}

int CONFGetLocationConnectS(const KSTCHAR_T* Location, DBCLEN cLocation, KSTCHAR_T* Buffer,
                            DBCLEN cBuffer) {
    std::string_view location = Measured(Location, cLocation);
    if (location.empty()) {
        // CopyConnect would leave the buffer as it is, so an empty location is answered here,
        // where the buffer is emptied too.
        CopyOut({}, Buffer, cBuffer);
        return 0;
    }
    return CopyConnect(ServerEntry(location, "Connect"), Buffer, cBuffer);
}

DBCHANDLE CONFGetLocationCodeTableS(const KSTCHAR_T* Location, DBCLEN cLocation) {
    return LoadCodeTable(ks::conf::LocationCodeTableFile(Location, cLocation));
}

DBCLEN CONFGetLocationListS(KSTCHAR_T* Buffer, DBCLEN cBuffer) {
    try {
        std::string list;
        // The profile is loaded once and all names and values come from that one text. When it
        // cannot be loaded, the list stays empty and the result is 0.
        if (std::optional<ks::profile::ProfileText> profile =
                ks::profile::LoadProfile(kServerProfileName)) {
            for (std::string_view section : profile->SectionNames()) {
                // value_or makes a missing "Connect" equal to an empty one. A missing
                // "HideConnect" compares unequal to "Yes", so the section stays listed.
                if (profile->Value(section, "Connect").value_or("").empty() ||
                    profile->Value(section, "HideConnect") == "Yes") {
                    continue;
                }
                // Tests the list and not the section's position, so skipped sections leave no
                // stray comma at the front or in the middle.
                if (!list.empty()) {
                    list += ',';
                }
                list += '{';
                list += section;
                list += '}';
            }
        }
        CopyOut(list, Buffer, cBuffer);
        // This is the length before any cut and without the NUL: "{SRV1},{SRV3}" returns 13 and
        // needs a buffer of 14. A result not below cBuffer therefore tells the caller that the
        // text was cut.
        return static_cast<DBCLEN>(list.size());
    } catch (const std::bad_alloc&) {
        CopyOut({}, Buffer, cBuffer);
        return 0;
    }
}

int CONFIsLocalFileS(const KSTCHAR_T* Path, DBCLEN cPath) {
    ServerPath split = SplitServerPath(Path, cPath);
    if (split.rest.empty()) {
        return 1;
    }
    // A path without a server part comes here with an empty server, gets an empty entry and so
    // counts as local.
    return FileServerEntry(split.server, "Connect").empty() ? 1 : 0;
}

int CONFGetLocalPathS(const KSTCHAR_T* Path, DBCLEN cPath, KSTCHAR_T* Buffer, DBCLEN cBuffer) {
    CopyOut(SplitServerPath(Path, cPath).rest, Buffer, cBuffer);
    return 1;
}

int CONFGetFileConnectS(const KSTCHAR_T* Path, DBCLEN cPath, KSTCHAR_T* Buffer, DBCLEN cBuffer) {
    // The split result is a temporary that lives until the end of this full expression, so the
    // view of its server name stays valid during the lookup.
    return CopyConnect(FileServerEntry(SplitServerPath(Path, cPath).server, "Connect"), Buffer,
                       cBuffer);
}

DBCHANDLE CONFGetFileCodeTableS(const KSTCHAR_T* Path, DBCLEN cPath) {
    return LoadCodeTable(ks::conf::FileCodeTableFile(Path, cPath));
}

namespace ks::conf {

ServerPath SplitServerPath(const KSTCHAR_T* Path, DBCLEN cPath) {
    std::string_view path = StripQuotes(Measured(Path, cPath));
    ServerPath split;
    // Each buffer has room for the whole path and its NUL, so a part is not cut however the path
    // divides: 10 characters give two buffers of 11.
    split.server.assign(path.size() + 1, '\0');
    split.rest.assign(path.size() + 1, '\0');
    DBCSplitPathS(path.data(), static_cast<DBCLEN>(path.size()), split.rest.data(),
                  static_cast<DBCLEN>(split.rest.size()), split.server.data(),
                  static_cast<DBCLEN>(split.server.size()));
    // Cuts the padding off at the first NUL. Without this, server.empty() and rest.empty() would
    // never be true. It relies on a NUL in each buffer, since resize would throw on the npos of a
    // failed find.
    split.server.resize(split.server.find('\0'));
    split.rest.resize(split.rest.find('\0'));
    return split;
}

std::string LocationCodeTableFile(const KSTCHAR_T* Location, DBCLEN cLocation) {
    std::string_view location = Measured(Location, cLocation);
    return location.empty() ? std::string() : ServerEntry(location, "CodeTranslation");
}

std::string FileCodeTableFile(const KSTCHAR_T* Path, DBCLEN cPath) {
    return FileServerEntry(SplitServerPath(Path, cPath).server, "CodeTranslation");
}

}  // namespace ks::conf
