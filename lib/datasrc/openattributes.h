// The settings of a table's open attributes and of its table attributes,
// read from their strings. A prepared statement opens its tables with the
// same strings at every execution, and reading a string compares each
// keyword by collation: each distinct string is read once and what it sets
// is kept (a few strings of each kind, the most recent).
#pragma once

#include <optional>
#include <string>

#include "lib/dbc/messages/types.h"

// What an open attribute string sets; the settings it leaves out stay.
struct DSOPENSETTINGS {
    std::optional<int> mode;     // DS_MODE_*
    KSBYTE_T flags_set = 0;      // DS_FLAG_* given "Yes"
    KSBYTE_T flags_cleared = 0;  // DS_FLAG_* given anything else
    std::optional<int> y2ksplit;
    std::optional<int> base_century;
    std::optional<std::string> codetable;  // the last code table's file
    std::optional<int> autocommit;         // 0 "Off", 1 "On"
    std::string passed;  // the pairs handed on to the file handler, each after ";"
};

// What a table attribute string sets; the settings it leaves out stay.
struct DSTABLESETTINGS {
    std::optional<KSBYTE_T> null_character;
    std::optional<DBCLEN> maxreclen;  // as written
    std::optional<DBCLEN> minreclen;
    std::optional<bool> variable;  // "RecordingMode"
};

namespace ks::datasrc {

// The settings of `text` (`length` characters or DBC_NTS; null sets
// nothing). A string whose reading failed (its error stays in the queue)
// is not kept.
DSOPENSETTINGS OpenSettingsOf(DBCHANDLE queue, const char* text, DBCLEN length);
DSTABLESETTINGS TableSettingsOf(DBCHANDLE queue, const char* text);

}  // namespace ks::datasrc
