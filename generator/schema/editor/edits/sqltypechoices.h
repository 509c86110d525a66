// The SQL types the field dialog offers, by name with their ODBC type
// numbers, sorted by name.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "generator/repository/tlmdb.h"

namespace ks::editor {

struct SqlTypeChoice {
    const char* name;
    std::int32_t type;
};

std::span<const SqlTypeChoice> AllSqlTypeChoices();

// The choices for `field`: DATE, TIME and TIMESTAMP only where the field
// holds a date or time structure the record-definition file can describe
// (ODBC's date, time and timestamp structures, the Btrieve date), or where
// the field has that type already; the record-definition file carries no
// date format for a number or text, so the file handler could not convert
// such a field.
std::vector<SqlTypeChoice> SqlTypeChoicesFor(const TLMDB_FIELD_S& field);

}  // namespace ks::editor
