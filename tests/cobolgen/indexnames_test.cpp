// The index names a script leaves out or renames so that it runs on the
// database it was read from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/cobol/indexnames.h"

namespace {

using ks::cobolgen::IsConstraintIndexName;
using ks::cobolgen::IsReservedIndexName;

// The answer depends on the name, the table and the columns together, so each case gives its own
// columns while the table is always t.
TEST(IndexNames, ThoseADatabaseGaveAKeyConstraint) {
    struct Case {
        const char* name;
        std::vector<std::string> columns;
        bool made;
    };
    for (const Case& c : {
             // A key name has to list all the columns: t_a_key fails for a and b. The name u_pkey
             // fails because it starts with another table. Without columns, t_pkey still counts,
             // but x has no first column to equal.
             Case{"sqlite_autoindex_0", {"k"}, true},
             Case{"sqlite_autoindex_t_1", {"a", "b"}, true},
             Case{"PRIMARY", {"k"}, true},
             Case{"primary", {"k"}, true},
             Case{"a", {"a", "b"}, true},  // MariaDB: the first column
             Case{"t_pkey", {"k"}, true},  // PostgreSQL's primary key
             Case{"t_a_b_key", {"a", "b"}, true},
             Case{"t_a_key", {"a", "b"}, false},
             Case{"b", {"a", "b"}, false},
             Case{"t_item", {"item"}, false},
             Case{"u_pkey", {"k"}, false},
             Case{"sqlite_stat", {"k"}, false},
             Case{"t_pkey", {}, true},
             Case{"x", {}, false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsConstraintIndexName(c.name, "t", c.columns), c.made);
    }
}

// This check sees the name alone. The prefix sqlite_ counts only at the start and PRIMARY only as
// the whole name, both in either case.
TEST(IndexNames, ThoseADatabaseKeepsForItself) {
    for (const char* name : {"sqlite_autoindex_t_1", "SQLITE_x", "PRIMARY", "Primary"}) {
        EXPECT_TRUE(IsReservedIndexName(name)) << name;
    }
    for (const char* name : {"t_sqlite_autoindex_0", "sqlite", "primary_key", "t_pkey", ""}) {
        EXPECT_FALSE(IsReservedIndexName(name)) << name;
    }
}

}  // namespace
