// The SQLTYPE codes of the descriptor area: written from ODBC types by
// DESCRIBE, read back into ODBC types for EXECUTE and FETCH.
#include <gtest/gtest.h>

#include "runtime/esql/hostvars/descriptor.h"

namespace {

// True as second argument adds one to the code, so SQL_CHAR gives 452 or 453. SQL_BIGINT and
// SQL_LONGVARCHAR have no code here and give 0, and the same step still applies to them: with true
// they give 1.
TEST(Descriptor, WritesTheSqltypeOfEveryOdbcType) {
    const std::pair<int, int> cases[] = {
        {SQL_CHAR, 452},      {SQL_NUMERIC, 484},  {SQL_DECIMAL, 484},       {SQL_INTEGER, 496},
        {SQL_SMALLINT, 500},  {SQL_BIT, 500},      {SQL_TINYINT, 500},       {SQL_FLOAT, 480},
        {SQL_DOUBLE, 480},    {SQL_REAL, 482},     {SQL_DATE, 384},          {SQL_TYPE_DATE, 384},
        {SQL_TIME, 388},      {SQL_TYPE_TIME, 388}, {SQL_TIMESTAMP, 392},    {SQL_TYPE_TIMESTAMP, 392},
        {SQL_VARCHAR, 448},   {SQL_VARBINARY, 464}, {SQL_BINARY, 524},       {SQL_BIGINT, 0},
        {SQL_LONGVARCHAR, 0},
    };
    for (const auto& [odbc_type, code] : cases) {
        SCOPED_TRACE(odbc_type);
        EXPECT_EQ(ks::esql::SqlTypeCode(odbc_type, false), code);
        EXPECT_EQ(ks::esql::SqlTypeCode(odbc_type, true), code + 1);
    }
}

TEST(Descriptor, ReadsAnOddSqltypeAsTheEvenCodeBelowIt) {
    // Not the mirror of the table above: 390, 456 and 528 are read here although no case above
    // writes them. ODBC types that share a code come back as one, so 485 reads as SQL_DECIMAL even
    // where SQL_NUMERIC was written. Codes without a type, here 0 and 999, give 0.
    const std::pair<int, int> cases[] = {
        {384, SQL_TYPE_DATE}, {385, SQL_TYPE_DATE},        {388, SQL_TYPE_TIME},
        {390, SQL_TYPE_TIMESTAMP}, {393, SQL_TYPE_TIMESTAMP}, {448, SQL_VARCHAR},
        {453, SQL_CHAR},      {456, SQL_LONGVARCHAR},      {464, SQL_VARBINARY},
        {481, SQL_DOUBLE},    {482, SQL_REAL},             {485, SQL_DECIMAL},
        {496, SQL_INTEGER},   {501, SQL_SMALLINT},         {524, SQL_BINARY},
        {528, SQL_LONGVARBINARY}, {0, 0},                  {999, 0},
    };
    for (const auto& [code, odbc_type] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ks::esql::OdbcTypeOf(code), odbc_type);
    }
}

}  // namespace
