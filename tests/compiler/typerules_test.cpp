// The descriptor codes and the type rules on their own: the code table, the
// merge of CASE results, the classes that compare, nullability and the
// columns of a UNION.
#include <gmock/gmock.h>

#include <ostream>

#include "lib/dbc/datatypes/value_types.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

using ks::sql::compiler::MakeDescriptor;
using ks::sql::compiler::NullDescriptor;

// One descriptor code with what the four getters must return for it. In {9, 4, 0x02, 20, 4}, code
// 9 is SQL type 4 (INTEGER) with a value of 4 bytes. A 0 means that the code has no counterpart of
// that kind.
struct CodeRow {
    int type;
    int sqltype;
    int argument;
    int native;
    DBCLEN length;  // with precision 33
};

class Codes : public ::testing::TestWithParam<CodeRow> {};

TEST_P(Codes, Table) {
    const CodeRow& r = GetParam();
    // Precision 33 equals no fixed length in the table, so it shows which lengths follow the
    // precision: CHAR, code 4, gives 33, while INTEGER, code 9, stays at 4.
    DESCRIPTOR d = MakeDescriptor(r.type, 33);
    EXPECT_EQ(GetDescriptorSqlType(&d), r.sqltype);
    EXPECT_EQ(GetDescriptorArgumentType(&d), r.argument);
    EXPECT_EQ(GetDescriptorNativeType(&d), r.native);
    EXPECT_EQ(GetColumnValueLength(&d), r.length);
    // The SQL type leads back to the code, for the codes that have one.
    DESCRIPTOR back;
    SetDescriptorDataType(&back, r.sqltype);
    // Codes without an SQL type cannot be found again: code 23 has SQL type 0, and 0 leads to type
    // 0, not to 23. The other rows work because no two of them share an SQL type.
    EXPECT_EQ(back.type, r.sqltype != 0 ? r.type : 0);
}

// Codes 0 to 24 without a gap. A new code needs its own row here, and its SQL type must differ
// from those already listed, or the way back becomes ambiguous.
INSTANTIATE_TEST_SUITE_P(
    Descriptor, Codes,
    ::testing::Values(
        CodeRow{0, 0, 0, 0, 0}, CodeRow{1, 0, 0, 0, 1}, CodeRow{2, -2, 0x40, 4, 33},
        CodeRow{3, -7, 0x02, 20, 1}, CodeRow{4, 1, 0x01, 1, 33}, CodeRow{5, 9, 0x08, 40, 6},
        CodeRow{6, 3, 0, 15, 8}, CodeRow{7, 8, 0x04, 22, 8}, CodeRow{8, 6, 0x04, 22, 8},
        CodeRow{9, 4, 0x02, 20, 4}, CodeRow{10, 2, 0, 15, 8}, CodeRow{11, 7, 0, 21, 4},
        CodeRow{12, 5, 0x02, 20, 2}, CodeRow{13, 10, 0x10, 41, 6}, CodeRow{14, 11, 0x20, 42, 16},
        CodeRow{15, -6, 0x02, 20, 1}, CodeRow{16, 91, 0x08, 40, 6}, CodeRow{17, 92, 0x10, 41, 6},
        CodeRow{18, 93, 0x20, 42, 16}, CodeRow{19, -3, 0x40, 4, 33}, CodeRow{20, 12, 0x01, 1, 33},
        CodeRow{21, -4, 0x40, 4, 33}, CodeRow{22, -1, 0x01, 1, 33}, CodeRow{23, 0, 0x80, 0, 0},
        CodeRow{24, 0, 0x100, 0, 0}));

TEST(TypeRules, UnknownSqlTypesAndCodesGiveNothing) {
    // Starts as INTEGER so that the result shows the setter clearing the old type, not merely
    // leaving a fresh descriptor alone.
    DESCRIPTOR d = MakeDescriptor(DM_DESC_INTEGER);
    SetDescriptorDataType(&d, DBC_SQL_INTERVAL_YEAR);
    EXPECT_EQ(d.type, DM_DESC_UNDEFINED);
    DESCRIPTOR odd;
    // 99 lies beyond the last code, 24; the getters must answer 0 for it instead of reading
    // outside their table.
    odd.type = 99;
    EXPECT_EQ(GetDescriptorSqlType(&odd), 0);
    EXPECT_EQ(GetColumnValueLength(&odd), 0);
}

TEST(TypeRules, Initialisers) {
    // Without a given precision the type supplies it, in decimal digits for the numbers: SMALLINT
    // has 5, as in 32767, and INTEGER 10, as in 2147483647.
    EXPECT_EQ(MakeDescriptor(DM_DESC_REAL).precision, 7);
    EXPECT_EQ(MakeDescriptor(DM_DESC_FLOAT).precision, 15);
    EXPECT_EQ(MakeDescriptor(DM_DESC_DOUBLE).precision, 15);
    EXPECT_EQ(MakeDescriptor(DM_DESC_BIT).precision, 1);
    EXPECT_EQ(MakeDescriptor(DM_DESC_TINYINT).precision, 3);
    EXPECT_EQ(MakeDescriptor(DM_DESC_SMALLINT).precision, 5);
    EXPECT_EQ(MakeDescriptor(DM_DESC_INTEGER).precision, 10);
    DESCRIPTOR fresh;
    EXPECT_EQ(fresh.type, 0);
    // Nullability uses the ODBC values: 0 for no nulls, 1 for nullable, 2 for unknown. A fresh
    // descriptor is unknown, whereas the NULL literal is nullable.
    EXPECT_EQ(fresh.nullable, 2);
    EXPECT_EQ(fresh.flags, 0);
    DESCRIPTOR null = NullDescriptor();
    EXPECT_EQ(null.type, DM_DESC_NULL);
    EXPECT_EQ(null.nullable, 1);
}

TEST(TypeRules, Nullability) {
    // GetNullable lets 1 win over 2 and 2 over 0, since one nullable operand makes the result
    // nullable. CoalesceNullable turns this round: one operand that is never null settles it, so 0
    // and 2 give 2 in the first and 0 in the second.
    struct Row {
        int a, b, nullable, coalesced;
    };
    for (Row r : {Row{0, 0, 0, 0}, Row{0, 1, 1, 0}, Row{1, 2, 1, 1}, Row{2, 2, 2, 2},
                  Row{0, 2, 2, 0}, Row{1, 1, 1, 1}}) {
        EXPECT_EQ(GetNullable(r.a, r.b), r.nullable) << r.a << " " << r.b;
        // The operands are swapped to show that their order does not matter for GetNullable.
        EXPECT_EQ(GetNullable(r.b, r.a), r.nullable) << r.a << " " << r.b;
        EXPECT_EQ(CoalesceNullable(r.a, r.b), r.coalesced) << r.a << " " << r.b;
    }
}

TEST(TypeRules, BitCompatibleTypes) {
    // The wider of two integer types wins, whichever side it is on. If either operand is not an
    // integer type, as in the last two checks, the answer is 0.
    EXPECT_EQ(BitCompatibleType(DM_DESC_BIT, DM_DESC_TINYINT), DM_DESC_TINYINT);
    EXPECT_EQ(BitCompatibleType(DM_DESC_INTEGER, DM_DESC_SMALLINT), DM_DESC_INTEGER);
    EXPECT_EQ(BitCompatibleType(DM_DESC_BIT, DM_DESC_BIT), DM_DESC_BIT);
    EXPECT_EQ(BitCompatibleType(DM_DESC_BINARY, DM_DESC_INTEGER), 0);
    EXPECT_EQ(BitCompatibleType(DM_DESC_DOUBLE, DM_DESC_INTEGER), 0);
}

TEST(TypeRules, SmallintEdges) {
    // The last values that fit 16 bits on either side, then the first that do not.
    EXPECT_TRUE(IsSmallint(32767));
    EXPECT_TRUE(IsSmallint(-32768));
    EXPECT_FALSE(IsSmallint(32768));
    EXPECT_FALSE(IsSmallint(-32769));
}

// The classes that compare with each other, and what is never checked.
TEST(TypeRules, DataTypeClasses) {
    ks::test::ScopedQueue queue;
    // Character and binary codes form one class, so CHAR compares with BINARY.
    const int text[] = {2, 4, 19, 20, 21, 22};
    // The numeric class, from BIT to DOUBLE and DECIMAL.
    const int number[] = {3, 6, 7, 8, 9, 10, 11, 12, 15};
    for (int x : text) {
        for (int y : text) {
            DESCRIPTOR dx = MakeDescriptor(x, 5), dy = MakeDescriptor(y, 5);
            EXPECT_TRUE(CheckDataTypes(queue, &dx, &dy)) << x << " " << y;
        }
    }
    for (int x : number) {
        for (int y : number) {
            DESCRIPTOR dx = MakeDescriptor(x), dy = MakeDescriptor(y);
            EXPECT_TRUE(CheckDataTypes(queue, &dx, &dy)) << x << " " << y;
        }
        // An operand without a type, or a NULL, goes with any number.
        DESCRIPTOR dx = MakeDescriptor(x), undefined, null = NullDescriptor();
        EXPECT_TRUE(CheckDataTypes(queue, &dx, &undefined));
        EXPECT_TRUE(CheckDataTypes(queue, &dx, &null));
    }
    // Accepted pairs must report nothing. Draining here also empties the queue for the count of
    // messages further down.
    EXPECT_THAT(ks::test::DrainQueue(queue), ::testing::IsEmpty());
    struct Pair {
        int x, y;
    };
    // Each pair crosses a class: dates, times and timestamps do not mix with each other, nor
    // numbers with text, nor text with dates.
    for (Pair p : {Pair{5, 14}, Pair{13, 14}, Pair{5, 13}, Pair{16, 17}, Pair{9, 20}, Pair{4, 5}}) {
        DESCRIPTOR dx = MakeDescriptor(p.x), dy = MakeDescriptor(p.y);
        EXPECT_FALSE(CheckDataTypes(queue, &dx, &dy)) << p.x << " " << p.y;
    }
    // One message for each of the six refused pairs.
    EXPECT_EQ(ks::test::DrainQueue(queue).size(), 6u);
    // These four codes have no SQL type in the code table and are let through even against a date.
    for (int x : {0, 1, 23, 24}) {
        DESCRIPTOR dx = MakeDescriptor(x), dy = MakeDescriptor(DM_DESC_DATE);
        EXPECT_TRUE(CheckDataTypes(queue, &dx, &dy)) << x;
    }
    // The older and the newer ODBC date, SQL types 9 and 91, count as the same class.
    DESCRIPTOR date = MakeDescriptor(DM_DESC_DATE), type_date = MakeDescriptor(DM_DESC_TYPE_DATE);
    EXPECT_TRUE(CheckDataTypes(queue, &date, &type_date));
}

// Builds a result column as a select would leave it. The descriptor is derived from the column's
// type, so the type has to be filled in first.
RESULTCOLUMN Column(int sqltype, DBCLEN length, int nullable = 0) {
    RESULTCOLUMN c{};
    c.base.desc.type = {sqltype, length, length, 0, nullable};
    c.descriptor = GetResultColumnType(&c);
    return c;
}

// The column types and lengths of both selects, then the type and length expected in the first one
// after the merge.
struct UnionCase {
    int x;
    DBCLEN x_length;
    int y;
    DBCLEN y_length;
    int sqltype;
    DBCLEN length;
};

// Lets googletest print a failing case in words instead of bytes. It stands in the namespace of
// UnionCase so that the lookup by argument finds it.
std::ostream& operator<<(std::ostream& out, const UnionCase& c) {
    return out << c.x << "(" << c.x_length << ") UNION " << c.y << "(" << c.y_length << ")";
}

class UnionColumns : public ::testing::TestWithParam<UnionCase> {};

TEST_P(UnionColumns, Merge) {
    const UnionCase& c = GetParam();
    // The columns differ in nullability, so the 1 expected below can come only from `y`.
    RESULTCOLUMN x = Column(c.x, c.x_length, 0);
    RESULTCOLUMN y = Column(c.y, c.y_length, 1);
    // The merge writes into `x`. Its descriptor and value length must change along with the type,
    // which the last two checks cover.
    GetUnionColumn(&x, &y);
    EXPECT_EQ(x.base.desc.type.sqltype, c.sqltype);
    EXPECT_EQ(x.base.desc.type.length, c.length);
    EXPECT_EQ(x.base.desc.type.nullable, 1);
    EXPECT_EQ(GetDescriptorSqlType(&x.descriptor), c.sqltype);
    EXPECT_EQ(x.valuelength, GetColumnValueLength(&x.descriptor));
}

// Order matters, since the first column leads: DOUBLE UNION DECIMAL stays DOUBLE, but DECIMAL
// UNION INTEGER becomes VARCHAR(20). Bytes turned into text count two characters each and the
// longer side wins: VARBINARY(4) needs 8, so with VARCHAR(3) the result is 8 and with VARCHAR(30)
// it is 30.
INSTANTIATE_TEST_SUITE_P(
    Union, UnionColumns,
    ::testing::Values(UnionCase{4, 4, 8, 8, 12, 20},      // INTEGER UNION DOUBLE
                      UnionCase{4, 4, 5, 2, 4, 4},        // INTEGER UNION SMALLINT
                      UnionCase{-6, 1, -7, 1, 4, 4},      // TINYINT UNION BIT
                      UnionCase{8, 8, 3, 10, 8, 8},       // DOUBLE UNION DECIMAL
                      UnionCase{3, 10, 4, 4, 12, 20},     // DECIMAL UNION INTEGER
                      UnionCase{1, 10, 12, 30, 1, 30},    // CHAR UNION VARCHAR
                      UnionCase{12, 30, 4, 4, 12, 30},    // VARCHAR UNION INTEGER
                      UnionCase{12, 5, 11, 16, 12, 25},   // VARCHAR UNION TIMESTAMP
                      UnionCase{-2, 4, -3, 9, -2, 9},     // BINARY UNION VARBINARY
                      UnionCase{-3, 4, 12, 3, 12, 8},     // VARBINARY UNION VARCHAR
                      UnionCase{-3, 4, 12, 30, 12, 30},   // VARBINARY UNION longer VARCHAR
                      UnionCase{9, 6, 91, 6, 9, 6},       // DATE UNION TYPE DATE
                      UnionCase{9, 6, 4, 4, 12, 12},      // DATE UNION INTEGER
                      UnionCase{10, 6, 12, 3, 12, 8},     // TIME UNION VARCHAR(3)
                      UnionCase{11, 16, 4, 4, 12, 25},    // TIMESTAMP UNION INTEGER
                      UnionCase{4, 4, -2, 10, 12, 20}));  // INTEGER UNION BINARY(10)

}  // namespace
