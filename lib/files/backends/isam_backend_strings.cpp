// The ISAM back end's mode and attribute strings, read and written.
#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>

#include "lib/base/platform/cisam.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/files/backends/isam_backend.h"
#include "lib/files/backends/isam_backend_file.h"

namespace ks::files::isam {

namespace {

using Visit = std::function<void(std::string_view keyword, std::string_view value)>;

// The text goes with its own length because a view cut out of a longer string has no terminating
// NUL; the name is a literal and has one.
bool Is(std::string_view text, const char* name) {
    return DBCStrCmpS(text.data(), static_cast<DBCLEN>(text.size()), name, DBC_NTS) == 0;
}

// Each pair with a value of an attribute string.
void ForEachPair(DBCHANDLE queue, std::string_view text, const Visit& visit) {
    // The parser is told the text is NUL-terminated, which a view, such as one component inside a
    // key list, need not be. The copy supplies the NUL and stays alive until the list is closed.
    std::string copy(text);
    DBCHANDLE pairs = DBCOpenAttributeStringS(queue, copy.c_str(), DBC_NTS);
    // Without a list there is no visit, so the caller's defaults stand.
    if (pairs == nullptr) {
        return;
    }
    while (PDBCATTR_S pair = DBCNextAttributeS(queue, pairs)) {
        // Both views point into the parser's pair, so a visitor must compare or convert them
        // before it returns and keep neither.
        visit(std::string_view(pair->keyword, static_cast<std::size_t>(pair->ckeyword)),
              std::string_view(pair->value, static_cast<std::size_t>(pair->cvalue)));
    }
    DBCCloseAttributeStringS(queue, pairs);
}

// Each item of a separated list, one pair of enclosing braces removed.
void ForEachItem(DBCHANDLE queue, std::string_view text,
                 const std::function<void(std::string_view)>& visit) {
    std::string copy(text);
    DBCHANDLE items = DBCOpenSeparatedListS(queue, copy.c_str(), DBC_NTS);
    if (items == nullptr) {
        return;
    }
    while (PDBCSTRING_S item = DBCNextSeparatedItemS(queue, items)) {
        std::string_view value(item->data, static_cast<std::size_t>(item->length));
        // Nested lists keep their inner braces: "{{a},{b}}" becomes "{a},{b}". The size test keeps
        // a lone "{" from counting as both ends.
        if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
            value = value.substr(1, value.size() - 2);
        }
        visit(value);
    }
    DBCCloseSeparatedListS(queue, items);
}

// A signed decimal number from the value's first 32 characters; 0 when none.
int Number(std::string_view value) {
    value = value.substr(0, 32);
    // std::from_chars takes a minus sign but neither leading blanks nor a plus, so these go first:
    // " +12x" gives 12.
    while (!value.empty() && value.front() == ' ') {
        value.remove_prefix(1);
    }
    if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
    }
    // std::from_chars leaves this untouched when it finds no digits or the number does not fit an
    // int, so both cases answer 0.
    int number = 0;
    std::from_chars(value.data(), value.data() + value.size(), number);
    return number;
}

KeyDescription ReadKey(DBCHANDLE queue, std::string_view text, int max_parts) {
    KeyDescription key;
    // Offset and Length given directly on the key, used as its single part when the key names no
    // Components.
    KeyPart own;
    bool has_components = false;
    // Parts past max_parts are dropped without a message: with a limit of 2, a third component is
    // ignored.
    auto add = [&](const KeyPart& part) {
        if (static_cast<int>(key.parts.size()) < max_parts) {
            key.parts.push_back(part);
        }
    };
    ForEachPair(queue, text, [&](std::string_view keyword, std::string_view value) {
        if (Is(keyword, "Unique")) {
            // A value other than "No" makes the key unique.
            key.unique = !Is(value, "No");
        } else if (Is(keyword, "Offset")) {
            own.offset = static_cast<std::int16_t>(Number(value));
        } else if (Is(keyword, "Length")) {
            own.length = static_cast<std::int16_t>(Number(value));
        } else if (Is(keyword, "Components")) {
            // Set by the keyword itself, not by the parts found, so a key with Components ignores
            // its own Offset and Length even if the list yields nothing.
            has_components = true;
            ForEachItem(queue, value, [&](std::string_view component) {
                // A fresh part for each component, so one that omits Offset or Length does not
                // inherit it from the component before.
                KeyPart part;
                ForEachPair(queue, component, [&](std::string_view k, std::string_view v) {
                    if (Is(k, "Offset")) {
                        part.offset = static_cast<std::int16_t>(Number(v));
                    } else if (Is(k, "Length")) {
                        part.length = static_cast<std::int16_t>(Number(v));
                    }
                });
                add(part);
            });
        }
    });
    if (!has_components) {
        add(own);
    }
    return key;
}

// A string_view must not be built from a null pointer; null reads as an empty string.
std::string_view Text(const KSTCHAR_T* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace

void SetFileName(FileData& data, const KSTCHAR_T* name) {
    data.filename = name == nullptr ? "" : name;
    data.filename_s = IsamFileName(data.filename);
}

// Two passes make the order of the keywords irrelevant: Autocommit overrides Lock and, when on,
// depends on the final access mode. "Autocommit=On;Lock=Manual;Mode=IO" first gives access mode 2
// and manual lock, then automatic lock. The retry time-out and the two check settings are not
// reset here, so they keep their values when the string does not name them.
void SetMode(DBCHANDLE queue, FileData& data, const KSTCHAR_T* mode) {
    data.timeout = 0;
    data.autocommit = 1;
    data.access_mode = 0;
    data.lock_mode = 0;
    data.isolation_mode = 0;
    ForEachPair(queue, Text(mode), [&](std::string_view keyword, std::string_view value) {
        if (Is(keyword, "Mode")) {
            // An unknown value leaves the mode as it was: the 0 set above, or what an earlier Mode
            // pair chose.
            data.access_mode = Is(value, "Input")                       ? 0
                               : Is(value, "Output")                    ? 1
                               : Is(value, "IO") || Is(value, "Extend") ? 2
                                                                        : data.access_mode;
        } else if (Is(keyword, "Lock")) {
            data.lock_mode = Is(value, "Manual")      ? cisam::kManualLock
                             : Is(value, "Automatic") ? cisam::kAutoLock
                             : Is(value, "Exclusive") ? cisam::kExclusiveLock
                                                      : data.lock_mode;
        } else if (Is(keyword, "IsolationLevel")) {
            data.isolation_mode = Is(value, "ReadCommitted")     ? kReadCommitted
                                  : Is(value, "ReadUncommitted") ? 0
                                                                 : data.isolation_mode;
        } else if (Is(keyword, "Timeout")) {
            data.timeout = Number(value);
        } else if (Is(keyword, "RetryTimeout")) {
            data.retry_timeout = Number(value);
        } else if (Is(keyword, "CheckKeys")) {
            data.check = Is(value, "No") ? 0 : 1;
        } else if (Is(keyword, "CheckReclen")) {
            data.check_reclen = Is(value, "No") ? 0 : 1;
        }
    });
    ForEachPair(queue, Text(mode), [&](std::string_view keyword, std::string_view value) {
        // Without an Autocommit pair, autocommit stays 1 but the lock mode from Lock stands.
        if (Is(keyword, "Autocommit") && Is(value, "On")) {
            data.autocommit = 1;
            data.lock_mode = data.access_mode == 0 ? cisam::kManualLock : cisam::kAutoLock;
        } else if (Is(keyword, "Autocommit") && Is(value, "Off")) {
            data.autocommit = 0;
            data.lock_mode = cisam::kManualLock;
        }
    });
    // Taken last, once the string's final Timeout is known.
    data.remaining_time = data.timeout;
}

void SetAttributes(DBCHANDLE queue, FileData& data, const KSTCHAR_T* attributes, int max_parts) {
    ForEachPair(queue, Text(attributes), [&](std::string_view keyword, std::string_view value) {
        if (Is(keyword, "MaxRecLen") && !value.empty()) {
            // One length sets both limits, making records fixed in length unless MinRecLen lowers
            // the minimum in the second pass. "MinRecLen=10;MaxRecLen=80" gives 80 and 80, then 10
            // and 80; in a single pass the 10 would be lost.
            data.maxreclen = data.minreclen = Number(value);
        } else if (Is(keyword, "RecordingMode")) {
            data.format = Is(value, "Variable") ? kVariableFormat
                          : Is(value, "Fixed")  ? 0
                                                : data.format;
        } else if (Is(keyword, "Keys")) {
            ForEachItem(queue, value, [&](std::string_view key) {
                // Keys are appended in the order of the string, to whatever the list already
                // holds.
                data.indexlist.push_back(ReadKey(queue, key, max_parts));
            });
        }
    });
    ForEachPair(queue, Text(attributes), [&](std::string_view keyword, std::string_view value) {
        if (Is(keyword, "MinRecLen") && !value.empty()) {
            data.minreclen = Number(value);
        }
    });
    if (data.indexlist.empty()) {
        // The list holds at least one entry after this call, if only a default key.
        data.indexlist.emplace_back();
    }
}

std::string DescribeFile(const CallLayer& calls, int file) {
    std::int32_t info[3] = {0, 0, 0};  // nkeys, recsize, nrecords
    // Key number 0 asks about the file itself; its keys count from 1.
    bool known = calls.isindexinfo(file, 0, info, nullptr) == 0;
    // Copied before the loop, whose further library calls may set this shared value anew.
    int minreclen = *calls.isreclen;
    std::string keys;
    // The low 15 bits count the keys and the next bit marks variable length: 0x8002 means two keys
    // and variable records.
    int nkeys = info[0] & 0x7fff;
    for (int number = 1; number <= nkeys; ++number) {
        KeyDescription key;
        // A key that cannot be read or has no parts is left out; if none remains, the file is
        // described as sequential.
        if (calls.isindexinfo(file, number, nullptr, &key) != 0 || key.parts.empty()) {
            continue;
        }
        // The first key opens the outer brace, closed only after the loop. One unique key of 4
        // bytes at 0 gives "Keys={{Unique=Yes;Components={{Offset=0;Length=4}}}}", the form
        // SetAttributes takes apart.
        keys += keys.empty() ? "Keys={" : ",";
        keys += std::string("{Unique=") + (key.unique ? "Yes" : "No") + ";Components={";
        for (std::size_t i = 0; i < key.parts.size(); ++i) {
            keys += (i == 0 ? "{Offset=" : ",{Offset=") + std::to_string(key.parts[i].offset) +
                    ";Length=" + std::to_string(key.parts[i].length) + "}";
        }
        keys += "}}";
    }
    bool variable = (info[0] & 0x8000) != 0;
    std::string text = std::string("Organization=") +
                       (!known         ? "Undefined"
                        : keys.empty() ? "Sequential"
                                       : "Indexed") +
                       ";RecordingMode=" + (variable ? "Variable" : "Fixed") +
                       ";MaxRecLen=" + std::to_string(info[1]);
    if (variable) {
        text += ";MinRecLen=" + std::to_string(minreclen);
    }
    if (!keys.empty()) {
        text += ";" + keys + "}";
    }
    return text;
}

}  // namespace ks::files::isam

namespace ks::files {

std::string IsamFileName(std::string_view name) {
    // Drops a dot with exactly three characters after it: "orders.dat" becomes "orders", while
    // "orders.data" and a bare ".dat" stay whole.
    if (name.size() > 4 && name[name.size() - 4] == '.') {
        name.remove_suffix(4);
    }
    return std::string(name);
}

}  // namespace ks::files
