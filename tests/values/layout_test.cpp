// Record sizes that the byte images, the wire encoding and the ODBC driver
// rely on (see odbc_layout_checks.h for the ODBC layouts themselves).
#include <gtest/gtest.h>

#include <cstddef>

#include "lib/dbc/datatypes/value_types.h"

namespace {

TEST(ValueLayout, RecordsHaveTheirFixedSizes) {
    EXPECT_EQ(sizeof(DBCDATE), 6u);
    EXPECT_EQ(sizeof(DBCTIME), 6u);
    EXPECT_EQ(sizeof(DBCTIMESTAMP), 16u);
    EXPECT_EQ(offsetof(DBCTIMESTAMP, fraction), 12u);
    EXPECT_EQ(sizeof(DBCINTERVAL), 32u);
    EXPECT_EQ(offsetof(DBCINTERVAL, year), 4u);
    EXPECT_EQ(offsetof(DBCINTERVAL, fraction), 28u);
    EXPECT_EQ(sizeof(DBCVALUE{}.data.i), 4u);
    EXPECT_EQ(offsetof(DBCVALUE, data.string.data), offsetof(DBCVALUE, data.binary.data));
}

}  // namespace
