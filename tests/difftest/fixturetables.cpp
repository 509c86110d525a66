/*
 * Turns a fixed list of table shapes and a seed into the SQL that creates and fills the test
 * tables. DrawRows makes one set of literal texts per shape, and EngineSetup and SqliteSetup
 * splice the texts they are given into their statements, so equal rows give both sides equal data.
 * The outer vector is indexed in step with Shapes(), and each row follows the shape's column order
 * because the INSERT statements name no columns. One generator serves all tables, so an added
 * column or row changes the values drawn after it.
 */
#include "tests/difftest/fixturetables.h"

#include <algorithm>
#include <random>

namespace ks::difftest {

const std::vector<TableShape>& Shapes() {
    static const std::vector<TableShape> shapes{
        {"T1",
         "K1",
         "U1",
         {{"ID", Type::kInt, 0}, {"A", Type::kInt, 0}, {"D", Type::kDec, 0}, {"C", Type::kChar, 6}},
         "PRIMARY KEY (ID), DUPLICATE (A, C)",
         10},
        {"T2",
         "K2",
         "U2",
         {{"A", Type::kInt, 0}, {"B", Type::kInt, 0}, {"C", Type::kChar, 4}},
         "DUPLICATE (B), DUPLICATE (C, A)",
         8},
        {"T3",
         "K3",
         "U3",
         {{"B", Type::kInt, 0}, {"D", Type::kDec, 0}, {"C", Type::kChar, 3}},
         "DUPLICATE (D), UNIQUE (B, C)",
         6},
    };
    return shapes;
}

const std::vector<std::string>& CharValues() {
    static const std::vector<std::string> values{"A",  "AB", "ABC", "B",   "B2",
                                                 "Z9", "ZA", "0",   "19X", "C3"};
    return values;
}

namespace {

// Quarters are exact in DECIMAL(7,2) and in binary REAL alike, so storing them adds no rounding
// difference between the sides.
std::string SqlType(const Column& column, bool sqlite) {
    switch (column.type) {
        case Type::kInt:
            return "INTEGER";
        case Type::kDec:
            return sqlite ? "REAL" : "DECIMAL(7,2)";
        case Type::kChar:
            return sqlite ? "TEXT" : "CHAR(" + std::to_string(column.length) + ")";
    }
    return {};
}

// Null `keys` leaves out the key elements, which is how the unkeyed and the SQLite tables are
// made.
std::string Create(const char* name, const TableShape& shape, const char* keys, bool sqlite) {
    std::string sql = std::string("CREATE TABLE ") + name + " (";
    for (size_t i = 0; i < shape.columns.size(); ++i) {
        sql += (i == 0 ? "" : ", ") + std::string(shape.columns[i].name) + " " +
               SqlType(shape.columns[i], sqlite);
    }
    if (keys != nullptr) {
        sql += std::string(", ") + keys;
    }
    return sql + ")";
}

// The texts go in as written, so character values must already carry their quotes.
std::string Insert(const char* name, const std::vector<std::string>& row) {
    std::string sql = std::string("INSERT INTO ") + name + " VALUES (";
    for (size_t i = 0; i < row.size(); ++i) {
        sql += (i == 0 ? "" : ", ") + row[i];
    }
    return sql + ")";
}

}  // namespace

std::vector<TableRows> DrawRows(uint32_t seed) {
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    std::vector<TableRows> tables;
    for (const TableShape& shape : Shapes()) {
        TableRows rows;
        std::vector<int> unique(40);
        // 40 distinct values from -12 to 27, shuffled afresh for each table; a shape can therefore
        // have at most 40 rows.
        for (int i = 0; i < 40; ++i) {
            unique[i] = i - 12;
        }
        std::shuffle(unique.begin(), unique.end(), random);
        for (int r = 0; r < shape.rows; ++r) {
            std::vector<std::string> row;
            for (size_t c = 0; c < shape.columns.size(); ++c) {
                const Column& column = shape.columns[c];
                if (c == 0) {
                    // Unique in every table: the first shape's primary key.
                    row.push_back(std::to_string(unique[r]));
                } else if (column.type == Type::kInt) {
                    // From -4 to 10, few enough values for rows of different tables to match.
                    row.push_back(std::to_string(below(15) - 4));
                } else if (column.type == Type::kDec) {
                    // From -30 to 50 quarters, that is -7.5 to 12.5.
                    const int quarters = below(81) - 30;
                    const char* fraction[] = {"", ".25", ".5", ".75"};
                    const int whole = quarters / 4;
                    const int part = quarters % 4;
                    // Division truncates towards zero: -3 quarters give whole 0 and part -3, and
                    // without "-0" the sign would be lost; the text becomes -0.75. For -30 they
                    // are -7 and -2, giving -7.5.
                    std::string text = quarters < 0 && whole == 0 ? "-0" : std::to_string(whole);
                    row.push_back(text + fraction[part < 0 ? -part : part]);
                } else {
                    std::string value;
                    // Draws again until the value fits the column. The length must be at least 1,
                    // the size of the shortest value, or this would never end.
                    do {
                        value = CharValues()[below(static_cast<int>(CharValues().size()))];
                    } while (static_cast<int>(value.size()) > column.length);
                    row.push_back("'" + value + "'");
                }
            }
            rows.push_back(std::move(row));
        }
        tables.push_back(std::move(rows));
    }
    return tables;
}

std::vector<std::string> EngineSetup(const std::vector<TableRows>& rows) {
    std::vector<std::string> sql;
    for (size_t t = 0; t < Shapes().size(); ++t) {
        const TableShape& shape = Shapes()[t];
        sql.push_back(Create(shape.keyed, shape, shape.keys, false));
        sql.push_back(Create(shape.unkeyed, shape, nullptr, false));
        for (const auto& row : rows[t]) {
            sql.push_back(Insert(shape.keyed, row));
            sql.push_back(Insert(shape.unkeyed, row));
        }
    }
    return sql;
}

std::vector<std::string> SqliteSetup(const std::vector<TableRows>& rows) {
    std::vector<std::string> sql;
    for (size_t t = 0; t < Shapes().size(); ++t) {
        const TableShape& shape = Shapes()[t];
        sql.push_back(Create(shape.name, shape, nullptr, true));
        for (const auto& row : rows[t]) {
            sql.push_back(Insert(shape.name, row));
        }
    }
    return sql;
}

}  // namespace ks::difftest
