// The declared type a catalog's TYPE_NAME gives beside the driver's
// figures: taken where those cannot hold it, else left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generator/cobol/worktables/declaredtype.h"

namespace {

using ks::cobolgen::SourceColumn;
using ks::cobolgen::TakeDeclaredType;

struct DeclaredCase {
    const char* type_name;
    std::int16_t data_type;
    std::int32_t size;
    std::int16_t digits;
    std::int16_t taken_type;
    std::int32_t taken_size;
    std::int16_t taken_digits;
};

TEST(DeclaredType, TakenOnlyWhereTheDriversFiguresCannotHoldIt) {
    const DeclaredCase cases[] = {
        // SQLite's driver: DECIMAL(18,4) as VARCHAR of 4.
        {"DECIMAL(18,4)", 12, 4, 0, 3, 18, 4},
        {"decimal ( 18 , 4 )", 12, 4, 0, 3, 18, 4},
        {"NUMERIC(9)", 12, 2, 0, 2, 9, 0},
        {"DEC(1,1)", 1, 1, 0, 3, 1, 1},
        // A text that holds digits, sign and point stays text.
        {"DECIMAL(18,4)", 12, 20, 0, 12, 20, 0},
        {"DECIMAL(5)", 12, 6, 0, 12, 6, 0},
        // A decimal described smaller than declared, or with other places.
        {"NUMERIC(18,4)", 2, 4, 0, 2, 18, 4},
        {"numeric(9,2)", 2, 9, 2, 2, 9, 2},
        // A double stays a double.
        {"NUMERIC(9,2)", 8, 15, 0, 8, 15, 0},
        // A longer declared text widens the text; a shorter one does not.
        {"VARCHAR(300)", 12, 255, 0, 12, 300, 0},
        {"CHARACTER VARYING(10)", 12, 20, 0, 12, 20, 0},
        {"NVARCHAR(5)", -9, 0, 0, -9, 5, 0},
        // Names that declare nothing usable are left as they are.
        {"DECIMAL", 12, 4, 0, 12, 4, 0},
        {"DECIMAL(18,19)", 12, 4, 0, 12, 4, 0},
        {"DECIMAL(0)", 12, 4, 0, 12, 4, 0},
        {"DECIMAL(1001)", 12, 4, 0, 12, 4, 0},
        {"DECIMAL(-3)", 12, 4, 0, 12, 4, 0},
        {"DECIMAL(99999999999999999999)", 12, 4, 0, 12, 4, 0},
        {"DECIMAL(18,4) UNSIGNED", 12, 4, 0, 12, 4, 0},
        {"DECIMAL(18,)", 12, 4, 0, 12, 4, 0},
        {"DECIMAL)18(", 12, 4, 0, 12, 4, 0},
        {"VARCHAR(10)", 4, 10, 0, 4, 10, 0},
        {"MONEY(18,4)", 12, 4, 0, 12, 4, 0},
        {"", 12, 4, 0, 12, 4, 0},
    };
    for (const DeclaredCase& c : cases) {
        SCOPED_TRACE(c.type_name);
        SourceColumn column;
        column.type_name = c.type_name;
        column.data_type = c.data_type;
        column.column_size = c.size;
        column.decimal_digits = c.digits;
        TakeDeclaredType(column);
        EXPECT_EQ(column.data_type, c.taken_type);
        EXPECT_EQ(column.column_size, c.taken_size);
        EXPECT_EQ(column.decimal_digits, c.taken_digits);
        EXPECT_EQ(column.type_name, c.type_name);
    }
}

}  // namespace
