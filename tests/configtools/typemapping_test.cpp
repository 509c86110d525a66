// The type mapping as the configuration programs keep it: the rows with the
// names of their values and defaults, the values of the "MicroFocus" key in
// their order, and the COBOL type table that type values come from.
#include "tools/settings/typemapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/config/typelists.h"

namespace ks::settings {
namespace {

// The rows are matched by position, so their order is part of what is checked; it is alphabetical
// by name. The numbers in each expected row are the SQL type, the default COBOL type, the default
// null value and the default layout. SQL_BIT, for example, is SQL type -7, with COBOL type 21 and
// null value 3.
TEST(TypeMapping, RowsWithTheirValuesAndDefaults) {
    const MappingRow expected[] = {
        {-5, "SQL_BIGINT", "SQL_BIGINT_NULL", 9, 3, "", "", 0},
        {-2, "SQL_BINARY", "SQL_BINARY_NULL", 1, 2, "", "", 0},
        {-7, "SQL_BIT", "SQL_BIT_NULL", 21, 3, "", "", 0},
        {1, "SQL_CHAR", "SQL_CHAR_NULL", 1, 1, "", "", 0},
        {9, "SQL_DATE", "SQL_DATE_NULL", 100, 2, "", "SQL_DATE_FORMAT", 1},
        {3, "SQL_DECIMAL", "SQL_DECIMAL_NULL", 12, 3, "", "", 0},
        {8, "SQL_DOUBLE", "SQL_DOUBLE_NULL", 6, 3, "", "", 0},
        {6, "SQL_FLOAT", "SQL_FLOAT_NULL", 6, 3, "", "", 0},
        {-11, "SQL_GUID", "SQL_GUID_NULL", 103, 2, "", "", 0},
        {4, "SQL_INTEGER", "SQL_INTEGER_NULL", 9, 3, "", "", 0},
        {-4, "SQL_LONGVARBINARY", "SQL_LONGVARBINARY_NULL", 1, 2, "SQL_LONGVARBINARY_LENGTH", "",
         0},
        {-1, "SQL_LONGVARCHAR", "SQL_LONGVARCHAR_NULL", 1, 1, "SQL_LONGVARCHAR_LENGTH", "", 0},
        {2, "SQL_NUMERIC", "SQL_NUMERIC_NULL", 12, 3, "", "", 0},
        {7, "SQL_REAL", "SQL_REAL_NULL", 5, 3, "", "", 0},
        {5, "SQL_SMALLINT", "SQL_SMALLINT_NULL", 9, 3, "", "", 0},
        {10, "SQL_TIME", "SQL_TIME_NULL", 101, 2, "", "SQL_TIME_FORMAT", 9},
        {11, "SQL_TIMESTAMP", "SQL_TIMESTAMP_NULL", 102, 2, "", "SQL_TIMESTAMP_FORMAT", 1},
        {-6, "SQL_TINYINT", "SQL_TINYINT_NULL", 9, 3, "", "", 0},
        {-3, "SQL_VARBINARY", "SQL_VARBINARY_NULL", 1, 2, "", "", 0},
        {12, "SQL_VARCHAR", "SQL_VARCHAR_NULL", 1, 1, "", "", 0},
    };
    const auto rows = MappingRows();
    // This must be an ASSERT: the loop indexes `expected` with the size of `rows`, so a longer
    // list would read past the end of the array.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MappingRow& row = rows[i];
        const MappingRow& want = expected[i];
        // Names the row in each failure below, since the checks themselves show just the differing
        // values.
        SCOPED_TRACE(want.name);
        EXPECT_EQ(row.sql_type, want.sql_type);
        EXPECT_EQ(row.name, want.name);
        EXPECT_EQ(row.null_name, want.null_name);
        EXPECT_EQ(row.type, want.type);
        EXPECT_EQ(row.null_value, want.null_value);
        EXPECT_EQ(row.length_name, want.length_name);
        EXPECT_EQ(row.layout_name, want.layout_name);
        EXPECT_EQ(row.layout, want.layout);
    }
    // The same views on every call: the pages keep them.
    EXPECT_EQ(MappingRows().data(), rows.data());
    // The default length belongs to no single row, so it is checked on its own.
    EXPECT_EQ(kDefaultLongLength, 1024);
}

TEST(TypeMapping, MicroFocusValuesInTheirOrder) {
    std::vector<std::string> expected;
    // The expected names are built from the rows, so a new row moves this list with it. A length
    // name goes between the name and the null name, a layout name after the null name:
    // SQL_LONGVARCHAR, SQL_LONGVARCHAR_LENGTH, SQL_LONGVARCHAR_NULL, but SQL_DATE, SQL_DATE_NULL,
    // SQL_DATE_FORMAT.
    for (const MappingRow& row : MappingRows()) {
        expected.emplace_back(row.name);
        if (!row.length_name.empty()) {
            expected.emplace_back(row.length_name);
        }
        expected.emplace_back(row.null_name);
        if (!row.layout_name.empty()) {
            expected.emplace_back(row.layout_name);
        }
    }
    // These two names come from no row and close the list, in this order.
    expected.emplace_back("TLM_SIMULATE_INDEXES");
    expected.emplace_back("TLM_ENABLE_FHREDIR");
    // The two iterators come from separate calls, so both calls must refer to the same storage; a
    // container returned by value would give an invalid range.
    const std::vector<std::string> names(MicroFocusValueNames().begin(),
                                         MicroFocusValueNames().end());
    EXPECT_EQ(names, expected);
    // 20 rows give 20 names and 20 null names; 2 length names, 3 layout names and the 2 closing
    // names make 47. The fixed number catches a row lost or added, which the derived list above
    // would follow silently.
    EXPECT_EQ(names.size(), 47u);
}

TEST(TypeMapping, CobolTypeTable) {
    // The codes have gaps, 1 to 24, then 100 to 103, then 200, so a plain range check cannot
    // decide whether a code is valid.
    const std::pair<std::int32_t, const char*> expected[] = {
        {1, "Alphanumeric (PIC X)"},
        {2, "BINARY"},
        {3, "COMP"},
        {4, "COMP-0"},
        {5, "COMP-1"},
        {6, "COMP-2"},
        {7, "COMP-3"},
        {8, "COMP-4"},
        {9, "COMP-5"},
        {10, "COMP-6"},
        {11, "COMP-X"},
        {12, "DISPLAY SIGN TRAILING"},
        {13, "DISPLAY SIGN LEADING"},
        {14, "DISPLAY SIGN TRAILING SEPARATE"},
        {15, "DISPLAY SIGN LEADING SEPARATE"},
        {16, "PACKED-DECIMAL"},
        {17, "BINARY (unsigned)"},
        {18, "COMP (unsigned)"},
        {19, "COMP-3 (unsigned)"},
        {20, "COMP-4 (unsigned)"},
        {21, "COMP-5 (unsigned)"},
        {22, "COMP-X (unsigned)"},
        {23, "DISPLAY (unsigned)"},
        {24, "PACKED-DECIMAL (unsigned)"},
        {100, "ODBC DATE Structure"},
        {101, "ODBC TIME Structure"},
        {102, "ODBC TIMESTAMP Structure"},
        {103, "ODBC GUID Structure"},
        {200, "Btrieve DATE Structure"},
    };
    std::size_t codes = 0;
    // The scan starts below the first code and ends well above the last, so the gaps and both ends
    // are tested as well as the listed codes.
    for (std::int32_t code = -2; code <= 1000; ++code) {
        const auto found = std::find_if(std::begin(expected), std::end(expected),
                                        [code](const auto& each) { return each.first == code; });
        const bool listed = found != std::end(expected);
        EXPECT_EQ(IsCobolType(code), listed) << code;
        // An unlisted code must give an empty text. `found` is dereferenced just for listed codes,
        // because the end iterator points at nothing.
        EXPECT_EQ(config::CobolTypeText(code), listed ? found->second : "") << code;
        codes += listed ? 1 : 0;
    }
    // Guards the table above: a code entered twice, or one outside the scanned range, would be
    // counted too few times and leave the total below the number of entries.
    EXPECT_EQ(codes, std::size(expected));
}

}  // namespace
}  // namespace ks::settings
