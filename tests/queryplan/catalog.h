// The tables every test of the query compiler compiles against.
#pragma once

#include "tests/queryplan/queryplan_fixture.h"

namespace ks::test {

// Fills a test's table source in one chain of calls and expects that none of them raised the
// source's count of refused statements.
inline void AddTables(TableSource& source) {
    // Taken before the first call, so refusals from earlier do not count.
    const int refused = source.refused();
    source.Table("CREATE TABLE A (ID INTEGER PRIMARY KEY, NAME CHAR(10), AONLY INTEGER)")
        .Table("CREATE TABLE B (ID INTEGER PRIMARY KEY, NAME CHAR(10), BONLY INTEGER)")
        .Table("CREATE TABLE C (ID INTEGER, CONLY INTEGER)")
        .Table("CREATE TABLE D (ID INTEGER DUPLICATE, V INTEGER)")
        .Table("CREATE TABLE T2 (X INTEGER, Y INTEGER)")
        .IndexSort("A", "ID")
        .IndexSort("B", "ID");
    EXPECT_EQ(source.refused(), refused);
}

}  // namespace ks::test
