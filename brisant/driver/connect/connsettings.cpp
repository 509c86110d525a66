// Connection strings and ODBC.INI sections into the settings, and the
// strings built from the settings.
#include "brisant/driver/connect/connsettings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "brisant/driver/connect/systemuser.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/truncation.h"
#include "lib/odbc/odbcapi.h"

#include <odbcinst.h>

namespace ks::driver {

namespace {

// The keys of a connection string and the field each fills.
struct Keyword {
    const char* key;
    // A pointer to member lets one loop fill whichever field belongs to the key, so a new text
    // setting needs a line in the table and no parsing code.
    std::string DRVCONNSETTINGS::*field;
    bool in_section;  // read from the data source's ODBC.INI section too
};

// DSN and Nullable are missing on purpose: the first makes ParseConnectString read a section, the
// second is no string field. Entries marked false, the user id and password among them, come from
// a connection string and are not looked up in ODBC.INI. A new entry is read from here but appears
// in the built strings only if one of the Append functions writes it.
constexpr std::array kKeywords = {
    Keyword{"Location", &DRVCONNSETTINGS::location, true},
    Keyword{"DBQ", &DRVCONNSETTINGS::qualifier, true},
    Keyword{"Layout", &DRVCONNSETTINGS::layout, true},
    Keyword{"LayoutFile", &DRVCONNSETTINGS::layout_file, true},
    Keyword{"FileType", &DRVCONNSETTINGS::file_type, true},
    Keyword{"DataFormat", &DRVCONNSETTINGS::data_format, false},
    Keyword{"Protected", &DRVCONNSETTINGS::protected_catalog, true},
    Keyword{"SuppressLogonDialog", &DRVCONNSETTINGS::suppress_logon_dialog, true},
    Keyword{"Y2KSplit", &DRVCONNSETTINGS::y2k_split, true},
    Keyword{"Variables", &DRVCONNSETTINGS::variables, false},
    Keyword{"Environment", &DRVCONNSETTINGS::environment, true},
    Keyword{"PromptEnvironment", &DRVCONNSETTINGS::prompt_environment, true},
    Keyword{"CompliantSql", &DRVCONNSETTINGS::compliant_sql, true},
    Keyword{"UID", &DRVCONNSETTINGS::user_id, false},
    Keyword{"PWD", &DRVCONNSETTINGS::password, false},
};

constexpr const char* kUndefined = "Undefined";
constexpr std::size_t kSectionValueCapacity = 1024;

// Only blanks are cut, not tabs. A text of nothing but blanks has no last other character, so npos
// is caught before end + 1 is used.
std::string WithoutTrailingBlanks(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view()
                                                     : text.substr(0, end + 1));
}

// The keyword is a view into the string and not ended by a NUL, so its length goes along; the key
// is a literal and can use DBC_NTS.
bool KeyIs(std::string_view keyword, const char* key) {
    return ks::dbc::SameName(keyword.data(), static_cast<DBCLEN>(keyword.size()), key, DBC_NTS);
}

// The comparison is exact, case included: "nonulls", an empty value and any other text all give
// kUnknown.
Nullability NullabilityOf(std::string_view value) {
    if (value == "NoNulls") {
        return Nullability::kNoNulls;
    }
    return value == "Nulls" ? Nullability::kNulls : Nullability::kUnknown;
}

// The counterpart of NullabilityOf. "Unknown" is not tested there, but reads back right because it
// falls to the default.
const char* NullabilityText(Nullability nullable) {
    switch (nullable) {
        case Nullability::kNoNulls:
            return "NoNulls";
        case Nullability::kNulls:
            return "Nulls";
        default:
            return "Unknown";
    }
}

// Appends one pair; nothing for an empty key or value. False, with an error
// naming the key, when the value cannot be written so that it reads back.
bool AppendAttribute(DBCHANDLE queue, std::string& out, const char* key, std::string_view value) {
    // An empty value counts as success, so an unset setting does not stop the chain of appends.
    if (value.empty()) {
        return true;
    }
    // Checked before anything is appended, so a refused value leaves the string as it was. The
    // message names the key alone, as the value may be a password.
    if (!ks::attr::BracesPairUp(value)) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, DBCMSG_INVALID_ARGUMENT_S, key);
        return false;
    }
    ks::attr::AppendPair(out, key, value);
    return true;
}

// The pairs both strings share, from "Location" on, in their order.
bool AppendSettings(DBCHANDLE queue, std::string& out, const DRVCONNSETTINGS& settings) {
    // The qualifier is written as "DBQ", the key a connection string is read by;
    // BuildLogonAttributes gives the client the same field as "Qualifier".
    bool ok = AppendAttribute(queue, out, "Location", settings.location);
    ok = ok && AppendAttribute(queue, out, "DBQ", settings.qualifier);
    return ok;
}

// What follows the qualifier in both strings, up to the user id.
bool AppendCatalogSettings(DBCHANDLE queue, std::string& out, const DRVCONNSETTINGS& settings) {
    // The layout file takes precedence: when both are set, Layout is left out of the string.
    bool ok = settings.layout_file.empty()
                  ? AppendAttribute(queue, out, "Layout", settings.layout)
                  : AppendAttribute(queue, out, "LayoutFile", settings.layout_file);
    ok = ok && AppendAttribute(queue, out, "FileType", settings.file_type);
    ok = ok && AppendAttribute(queue, out, "Protected", settings.protected_catalog);
    // Written for the exact text "Yes" and otherwise left out, whatever the setting holds.
    if (settings.suppress_logon_dialog == "Yes") {
        ok = ok && AppendAttribute(queue, out, "SuppressLogonDialog", "Yes");
    }
    ok = ok && AppendAttribute(queue, out, "Y2KSplit", settings.y2k_split);
    ok = ok && AppendAttribute(queue, out, "Nullable", NullabilityText(settings.nullable));
    return ok;
}

bool AppendSessionSettings(DBCHANDLE queue, std::string& out, const DRVCONNSETTINGS& settings) {
    bool ok = AppendAttribute(queue, out, "Variables", settings.variables);
    ok = ok && AppendAttribute(queue, out, "Environment", settings.environment);
    ok = ok && AppendAttribute(queue, out, "PromptEnvironment", settings.prompt_environment);
    ok = ok && AppendAttribute(queue, out, "CompliantSql", settings.compliant_sql);
    // The password goes only with a user id; without one it is left out even if it is set.
    if (!settings.user_id.empty()) {
        ok = ok && AppendAttribute(queue, out, "UID", settings.user_id);
        ok = ok && AppendAttribute(queue, out, "PWD", settings.password);
    }
    return ok;
}

}  // namespace

// The view points into the caller's memory and must not outlive the call. Negative lengths other
// than SQL_NTS give an empty text here; Connect and DriverConnect refuse them beforehand with
// ValidLengths.
std::string_view ArgumentText(const SQLCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        return {};
    }
    const char* chars = reinterpret_cast<const char*>(text);
    if (length == SQL_NTS) {
        return std::string_view(chars);
    }
    return length > 0 ? std::string_view(chars, static_cast<std::size_t>(length))
                      : std::string_view();
}

// Assigning a fresh object clears every field, so neither the password nor the logon attributes of
// an earlier connect carry over.
void ResetConnectSettings(DRVCONNSETTINGS& settings) {
    settings = DRVCONNSETTINGS{};
}

// Adds to the settings and does not reset them, so DriverConnect can lay the completed string over
// what it already has. The result is the queue's code, which callers test for below zero. For an
// empty text or one of NULs only, npos + 1 wraps to 0 and nothing is parsed.
DBCRETURN ParseConnectString(DBCHANDLE queue, DRVCONNSETTINGS& settings, std::string_view text) {
    // Trailing NULs of a sloppy length are no part of the text; a NUL inside
    // it would cut a value where the caller did not.
    std::string_view given = text.substr(0, text.find_last_not_of('\0') + 1);
    if (given.find('\0') != std::string_view::npos) {
        DBCRegisterMsgS(queue, "HY090", 0, DBC_ERROR, "Invalid string or buffer length");
        return DBCGetMsgCodeS(queue);
    }
    // Each call starts a new context at the beginning of the text, which allows the two passes
    // below. A visitor returning false ends its pass.
    auto for_each_pair = [&](auto visit) {
        auto context = ks::attr::MakeContext(given.data(), static_cast<DBCLEN>(given.size()));
        ks::attr::ATTRTOKEN token{};
        ks::attr::Pair pair{};
        while (ks::attr::NextPair(context, token, pair)) {
            if (!visit(pair)) {
                return;
            }
        }
    };
    // The first pass looks only for DSN and stops at the first one. Its section must be loaded
    // before the other pairs are applied, so that they override it wherever they stand: in
    // "Location=A;DSN=X" the location stays A, whatever section X says.
    for_each_pair([&](const ks::attr::Pair& pair) {
        if (!KeyIs(pair.keyword, "DSN")) {
            return true;
        }
        settings.data_source_name = WithoutTrailingBlanks(pair.value);
        ReadDataSourceSection(queue, settings, settings.data_source_name);
        return false;
    });
    // In the second pass a later pair overwrites an earlier one with the same key. DSN and unknown
    // keys match no entry and are passed over without a message.
    for_each_pair([&](const ks::attr::Pair& pair) {
        if (KeyIs(pair.keyword, "Nullable")) {
            settings.nullable = NullabilityOf(WithoutTrailingBlanks(pair.value));
            return true;
        }
        for (const Keyword& keyword : kKeywords) {
            if (KeyIs(pair.keyword, keyword.key)) {
                settings.*keyword.field = WithoutTrailingBlanks(pair.value);
            }
        }
        return true;
    });
    // Filled in after both passes, so that a file type from the data source's section is not taken
    // for missing.
    if (settings.file_type.empty()) {
        settings.file_type = kUndefined;
    }
    if (settings.data_format.empty()) {
        settings.data_format = kUndefined;
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN ReadDataSourceSection(DBCHANDLE queue, DRVCONNSETTINGS& settings, std::string_view name) {
    std::string section(name.substr(0, kDataSourceNameCapacity - 1));
    // The shortened name is still looked up; the truncation is only reported.
    if (section.size() < name.size()) {
        ks::dbc::RegisterTruncation(queue);
    }
    if (section.empty()) {
        // No section has an empty name; the installer would list them all.
        return DBCGetMsgCodeS(queue);
    }
    // A key that the section lacks reads as the default, so reading a section replaces all fields
    // marked in_section, also those set before.
    auto read = [&](const char* key) {
        std::array<char, kSectionValueCapacity> value{};
        int length = SQLGetPrivateProfileString(section.c_str(), key, "", value.data(),
                                                static_cast<int>(value.size()), "ODBC.INI");
        // The returned length does not count the NUL. With 1024 places a cut value has length
        // 1023, and so has a value that just fits; both are reported as truncated.
        if (length >= static_cast<int>(value.size()) - 1) {
            ks::dbc::RegisterTruncation(queue);
        }
        return WithoutTrailingBlanks(
            std::string_view(value.data(), strnlen(value.data(), value.size())));
    };
    for (const Keyword& keyword : kKeywords) {
        if (keyword.in_section) {
            settings.*keyword.field = read(keyword.key);
        }
    }
    settings.nullable = NullabilityOf(read("Nullable"));
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BuildLogonAttributes(DBCHANDLE queue, DRVCONNSETTINGS& settings) {
    std::string attributes;
    // The data source name goes only into the completed string, which must
    // be written too once the logon has succeeded.
    std::string unused;
    bool ok = AppendAttribute(queue, unused, "DSN", settings.data_source_name);
    // Each append runs only if those before it succeeded, so the first bad value leaves one
    // message and ends the work.
    ok = ok && AppendAttribute(queue, attributes, "Location", settings.location);
    ok = ok && AppendAttribute(queue, attributes, "Qualifier", settings.qualifier);
    ok = ok && AppendCatalogSettings(queue, attributes, settings);
    ok = ok && AppendAttribute(queue, attributes, "NullCharacter", settings.null_character);
    ok = ok && AppendSessionSettings(queue, attributes, settings);
    ok = ok && AppendAttribute(queue, attributes, "SystemUser", SystemUserName());
    // The limit leaves one place for the closing NUL.
    if (ok && attributes.size() >= kConnectStringCapacity) {
        // A cut string would log on with other attributes than were given.
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "The logon attributes are longer than 4095 characters");
        ok = false;
    }
    // After a failure the field is emptied, so no attributes from an earlier build can be used for
    // a logon.
    settings.logon_attributes = ok ? std::move(attributes) : std::string();
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BuildOutConnectString(DBCHANDLE queue, const DRVCONNSETTINGS& settings, SQLCHAR* out,
                                SQLSMALLINT out_size, SQLSMALLINT* length) {
    std::string text;
    // Without a data source the completed string would name the driver's
    // section, which is empty: so it names none.
    bool ok = AppendAttribute(queue, text, "DSN", settings.data_source_name);
    ok = ok && AppendSettings(queue, text, settings);
    ok = ok && AppendCatalogSettings(queue, text, settings);
    ok = ok && AppendSessionSettings(queue, text, settings);
    // On failure neither the buffer nor the length is written.
    if (!ok) {
        return DBCGetMsgCodeS(queue);
    }
    if (out != nullptr) {
        DBCStrCpyS(queue, reinterpret_cast<char*>(out), out_size, text.data(),
                   static_cast<DBCLEN>(text.size()));
    }
    // The length is that of the whole text even when the buffer took less, so the application can
    // see how much was cut. It is held to 32767, the largest SQLSMALLINT, as a longer text would
    // wrap to a wrong number.
    if (length != nullptr) {
        *length = static_cast<SQLSMALLINT>(std::min<std::size_t>(text.size(), 0x7FFF));
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::driver
