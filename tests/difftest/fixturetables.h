// The small NULL-free tables the generated queries read: each in a keyed and
// an unkeyed copy for the engine, once for SQLite; their rows come from the
// run's seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks::difftest {

enum class Type { kInt, kDec, kChar };

struct Column {
    const char* name;
    Type type;
    int length;  // CHAR length
};

struct TableShape {
    const char* name;  // the SQLite table; the engine's copies are K<n> and U<n>
    const char* keyed;
    const char* unkeyed;
    std::vector<Column> columns;
    const char* keys;  // the key elements of the keyed copy's CREATE TABLE
    int rows;
};

// The three table shapes.
const std::vector<TableShape>& Shapes();

// Literal texts of every row of every shape, drawn from `seed`: integers of
// small magnitude, decimals in quarters, character values of A-Z and 0-9.
// The first column of the first shape is unique (its primary key).
using TableRows = std::vector<std::vector<std::string>>;
std::vector<TableRows> DrawRows(uint32_t seed);

// The character values the rows take (and conditions compare against).
const std::vector<std::string>& CharValues();

// The statements that make and fill the engine's copies, and SQLite's.
std::vector<std::string> EngineSetup(const std::vector<TableRows>& rows);
std::vector<std::string> SqliteSetup(const std::vector<TableRows>& rows);

}  // namespace ks::difftest
