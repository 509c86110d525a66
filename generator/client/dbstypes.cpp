// Type maps of the local back end between ODBC C types and SQL types, and null constants.
#include "generator/client/dbstypes.h"

#include <initializer_list>

namespace ks::client {
namespace {

struct Mapping {
    std::initializer_list<std::int16_t> from;
    std::int16_t to;
};

// A linear search in which the first match wins. 0 means the key is in no row, so a table whose
// own results include 0 needs a further test, as in NullConstantOf.
std::int16_t Lookup(std::initializer_list<Mapping> table, std::int16_t key) {
    for (const Mapping& m : table) {
        for (std::int16_t from : m.from) {
            if (from == key) {
                return m.to;
            }
        }
    }
    return 0;
}

// The date, time and timestamp codes come in two ranges, 9 to 11 from ODBC 2 and 91 to 93 from
// ODBC 3. Both maps return them unchanged before looking at their tables.
bool IsDateTimeType(std::int16_t type) {
    return (type >= 9 && type <= 11) || (type >= 91 && type <= 93);
}

// Wide enough for the largest constant (a timestamp).
constexpr unsigned char kZeros[16] = {};

}  // namespace

std::int16_t SqlTypeOfCType(std::int16_t ctype) {
    if (IsDateTimeType(ctype)) {
        return ctype;
    }
    return Lookup({{{1}, 12},
                   {{2}, 2},
                   {{4, -16, -18}, 4},
                   {{5, -15, -17}, 5},
                   {{7}, 7},
                   {{8}, 8},
                   {{-2}, -2},
                   {{-6, -26, -28}, -6},
                   {{-25, -27}, -5},
                   {{-7}, -7},
                   {{-11}, -11}},
                  ctype);
}

std::int16_t CTypeOfSqlType(std::int16_t sqltype) {
    if (IsDateTimeType(sqltype)) {
        return sqltype;
    }
    // Not the inverse of SqlTypeOfCType, because several SQL types share one C type. SQL type 3
    // (decimal) is reported as C type 1 (character), and SqlTypeOfCType turns 1 into 12, not back
    // into 3.
    return Lookup({{{1, 12, -1, 3, -8, -9, -10}, 1},
                   {{2}, 2},
                   {{4}, -16},
                   {{5}, -15},
                   {{6, 8}, 8},
                   {{7}, 7},
                   {{-2, -3, -4}, -2},
                   {{-7}, -7},
                   {{-6}, -26},
                   {{-5}, -25},
                   {{-11}, -11}},
                  sqltype);
}

bool IsWideCharType(std::int16_t sqltype) {
    return sqltype == -8 || sqltype == -9 || sqltype == -10;
}

NullConstant NullConstantOf(std::int16_t ctype) {
    std::int16_t width = Lookup({{{1, -2}, 0},
                                 {{-7, -6, -26, -28}, 1},
                                 {{5, -15, -17}, 2},
                                 {{4, -16, -18, 7}, 4},
                                 {{8}, 8},
                                 {{11, 93}, 16}},
                                ctype);
    // Width 0 is ambiguous after the lookup: the row for 1 and -2 holds it, and so does a miss.
    // Naming the two types here gives them a non-null pointer with no bytes, while an unlisted
    // type gets null data.
    bool known = width != 0 || ctype == 1 || ctype == -2;
    return known ? NullConstant{kZeros, static_cast<std::size_t>(width)} : NullConstant{nullptr, 0};
}

}  // namespace ks::client
