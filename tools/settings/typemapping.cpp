#include "tools/settings/typemapping.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ks::settings {

namespace {

constexpr CobolType kCobolTypes[] = {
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

constexpr MappingRow kRows[] = {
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
    {-4, "SQL_LONGVARBINARY", "SQL_LONGVARBINARY_NULL", 1, 2, "SQL_LONGVARBINARY_LENGTH", "", 0},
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

}  // namespace

std::span<const CobolType> CobolTypes() { return kCobolTypes; }

bool IsCobolType(std::int32_t code) {
    return std::any_of(std::begin(kCobolTypes), std::end(kCobolTypes),
                       [code](const CobolType& type) { return type.code == code; });
}

std::span<const MappingRow> MappingRows() { return kRows; }

// Per row: its type, then its length before its NULL for the long types, its
// layout after its NULL for the date and time types.
std::span<const std::string_view> MicroFocusValueNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> built;
        for (const MappingRow& row : kRows) {
            built.push_back(row.name);
            if (!row.length_name.empty()) {
                built.push_back(row.length_name);
            }
            built.push_back(row.null_name);
            if (!row.layout_name.empty()) {
                built.push_back(row.layout_name);
            }
        }
        built.push_back("TLM_SIMULATE_INDEXES");
        built.push_back("TLM_ENABLE_FHREDIR");
        return built;
    }();
    return names;
}

}  // namespace ks::settings
