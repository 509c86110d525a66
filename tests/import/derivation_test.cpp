// What the import derives from a data item and a record name alone: field
// type codes, default SQL types with and without the repository's
// overrides, precision, table names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generator/schema/copybook/cbl_parser.h"
#include "generator/schema/import/derivation.h"
#include "tests/import/import_support.h"

namespace {

using ks::schema::TypeOverrides;

// The four values derived for one data item. Braces fill them by position, here and in the
// expected rows, so the order native, sql, precision, size must stay.
struct Derived {
    int32_t native;
    int32_t sql;
    int32_t precision;
    int32_t size;
};

// The item X of "01 R. 05 X <clauses>." (free format), as derived.
Derived Derive(const std::string& clauses, const TypeOverrides& overrides = {}) {
    // The clauses go in as they are, and may hold periods and lower-level items of their own. Only
    // the last period is added here.
    const std::string text = "01 R. 05 X " + clauses + ".\n";
    const ks::test::import::ParsedSource parsed(text, CBL_FORMAT_FREE);
    const CBLNODE* node = parsed.Item("X");
    if (node == nullptr) {
        // A function that returns a value cannot use the ASSERT macros, so a missing item is
        // recorded as a failure and zeros go back to the caller.
        ADD_FAILURE() << "no item X in " << text;
        return {};
    }
    // The node is read while parsed still lives, and only plain numbers leave. size_one is the
    // size of a single occurrence.
    return {ks::schema::NativeTypeOf(*node), ks::schema::DefaultSqlTypeOf(*node, overrides),
            ks::schema::PrecisionOf(*node), node->size_one};
}

TEST(FieldTypes, EveryUsageAndSignAtTheEdgesOfItsDigits) {
    struct Case {
        const char* clauses;
        Derived expected;  // native type, SQL type, precision, size
    };
    // Neighbouring rows sit on both sides of a limit: 2 digits give -6 and 3 give 5, X(254) gives
    // 12 and X(255) gives -1. A separate sign adds a byte, so S9(10) takes 11. Packed digits share
    // bytes with a sign nibble: 7 digits and the sign are 8 nibbles, 4 bytes. Two COMP-X bytes
    // reach 65535, hence precision 5.
    const Case cases[] = {
        {"PIC 9(2)", {23, -6, 2, 2}},
        {"PIC 9(3)", {23, 5, 3, 3}},
        {"PIC S9(4)", {12, 5, 4, 4}},
        {"PIC S9(5)", {12, 4, 5, 5}},
        {"PIC S9(9) SIGN LEADING", {13, 4, 9, 9}},
        {"PIC S9(10) SIGN TRAILING SEPARATE", {14, -5, 10, 11}},
        {"PIC S9(18) SIGN LEADING SEPARATE", {15, -5, 18, 19}},
        // 19 digits do not fit every BIGINT: DECIMAL.
        {"PIC 9(19)", {23, 3, 19, 19}},
        {"PIC 9(3)V99 COMP-3", {19, 3, 5, 3}},
        {"PIC S9(7) COMP-3", {7, 4, 7, 4}},
        {"PIC S9(4) COMP", {8, 5, 4, 2}},
        {"PIC 9(10) BINARY", {20, -5, 10, 5}},
        {"PIC S9(18) COMP-5", {9, -5, 18, 8}},
        {"PIC 9(4) COMP-5", {21, 5, 4, 2}},
        // COMP-X is stored most significant byte first, as COMP is.
        {"PIC X(2) COMP-X", {20, 4, 5, 2}},
        {"COMP-1", {5, 7, 0, 4}},
        {"COMP-2", {6, 8, 0, 8}},
        {"PIC X(254)", {1, 12, 0, 254}},
        {"PIC X(255)", {1, -1, 0, 255}},
        {"PIC ZZ,ZZ9.99", {1, 12, 0, 9}},
    };
    for (const Case& c : cases) {
        const Derived d = Derive(c.clauses);
        EXPECT_EQ(d.native, c.expected.native) << c.clauses;
        EXPECT_EQ(d.sql, c.expected.sql) << c.clauses;
        EXPECT_EQ(d.size, c.expected.size) << c.clauses;
        // A zero in the expected row means that the precision is not compared.
        if (c.expected.precision != 0) {
            EXPECT_EQ(d.precision, c.expected.precision) << c.clauses;
        }
    }
}

TEST(FieldTypes, OverridesReplaceTheDefaultOfTheirUsageOnly) {
    TypeOverrides overrides;
    overrides.Set(CBL_USAGE_DISPLAY, 3);
    overrides.Set(CBL_USAGE_PACKED, 8);
    overrides.Set(CBL_USAGE_COMP1, 8);
    overrides.Set(CBL_USAGE_ALPHANUM, 4);  // no slot: ignored
    overrides.Set(99, 4);
    EXPECT_EQ(Derive("PIC S9(5)", overrides).sql, 3);
    EXPECT_EQ(Derive("PIC 9(3)V99 COMP-3", overrides).sql, 8);
    EXPECT_EQ(Derive("COMP-1", overrides).sql, 8);
    // Only COMP-1 was overridden; 8 is the default of COMP-2 itself.
    EXPECT_EQ(Derive("COMP-2", overrides).sql, 8);
    EXPECT_EQ(Derive("PIC S9(4) COMP", overrides).sql, 5);
    EXPECT_EQ(Derive("PIC X(10)", overrides).sql, 12);
    // Zero is the answer for a usage without an override.
    EXPECT_EQ(overrides.Of(CBL_USAGE_GROUP), 0);
}

TEST(FieldTypes, GroupsAreBinaryOfTheirSize) {
    // One occurrence is 2 bytes for A plus 2 for B, whose 3 digits and sign fill 4 nibbles. The
    // three occurrences do not multiply that 4, and the precision equals the size.
    const Derived group = Derive("OCCURS 3. 10 A PIC X(2). 10 B PIC S9(3) COMP-3");
    EXPECT_EQ(group.native, 1);
    EXPECT_EQ(group.sql, -3);
    EXPECT_EQ(group.precision, 4);
    EXPECT_EQ(group.size, 4);
}

TEST(TableNames, FirstMatchingShorterSuffixIsCut) {
    struct Case {
        const char* record;
        const char* suffixes;
        const char* table;
    };
    // A suffix counts only at the end of the name: -REC does not end CUST-RECORD, so the next
    // entry is tried. Blanks around commas and empty entries have no effect. A suffix as long as
    // the whole name stays, and remaining hyphens become underscores.
    const Case cases[] = {
        {"CUST-REC", "-REC,-RECORD", "CUST"},
        {"CUST-RECORD", "-REC,-RECORD", "CUST"},
        {"CUST-RECORD", "-RECORD , -REC", "CUST"},
        {"-REC", "-REC", "_REC"},
        {"ORDER-LINE-REC", "", "ORDER_LINE_REC"},
        {"ORDER-LINE", "-REC", "ORDER_LINE"},
        {"A", ",,", "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::schema::TableNameOf(c.record, c.suffixes), c.table)
            << c.record << " / " << c.suffixes;
    }
}

}  // namespace
