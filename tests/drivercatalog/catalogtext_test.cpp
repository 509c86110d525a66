// The statement texts of the catalog functions, exactly: the result
// columns of each function, and the conditions and order its arguments
// make.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brisant/driver/catalog/sqltext/catalogtext.h"

namespace {

namespace text = ks::driver::catalog;
using text::CatalogContext;
using text::Layout;
using text::NullableSetting;

// The text up to its FROM clause, and from it.
std::string SelectPart(const std::string& sql) {
    // The first " from " ends the select list, so the list itself may not hold that word between
    // blanks, neither in a literal such as a catalog name nor in a subquery. A text without one
    // comes back whole, because substr takes npos as a length that reaches to the end.
    return sql.substr(0, sql.find(" from "));
}
// The result keeps the blank before from, which is why the expected texts begin with one. With
// SelectPart it splits a statement without loss: "select 1 from t" gives "select 1" and " from t".
std::string FromPart(const std::string& sql) {
    const std::size_t from = sql.find(" from ");
    // substr throws std::out_of_range for a start of npos, so a text without a from clause is
    // returned whole. The comparison then fails and prints that text, where an exception would
    // leave the remaining cases unread.
    return from == std::string::npos ? sql : sql.substr(from);
}

// One expected select list. Entries pair with the texts in ResultColumnsAreTheDesignedOnes by
// position, not by name, so an entry added or moved in kSelects needs the same change in that
// test's vector.
struct SelectCase {
    const char* name;
    // Runs from select to the last column alias, without the blank before from, which SelectPart
    // leaves off. In these lists nullif(x, '') turns an empty string into null, while coalesce(x,
    // '') turns a null into an empty string, so exchanging the two changes what an application
    // fetches although the column names stay the same.
    const char* select;
};

// ODBC 3, pattern arguments, the "Version3" and "Version4" layout.
const SelectCase kSelects[] = {
    {"tables", R"sql(select convert(nullif('', ''), sql_varchar) as TABLE_CAT,)sql"
               R"sql(convert(nullif(table_owner, ''), sql_varchar) as TABLE_SCHEM,)sql"
               R"sql(convert(nullif(table_name, ''), sql_varchar) as TABLE_NAME,)sql"
               R"sql(convert(nullif(table_type, ''), sql_varchar) as TABLE_TYPE, )sql"
               R"sql(convert(nullif(remarks, ''), sql_varchar) as REMARKS)sql"},
    {"catalogs", R"sql(select distinct convert(coalesce('', ''), sql_varchar) as TABLE_CAT,)sql"
                 R"sql(convert(nullif('', ''), sql_varchar) as TABLE_SCHEM,)sql"
                 R"sql(convert(nullif('', ''), sql_varchar) as TABLE_NAME,)sql"
                 R"sql(convert(nullif('', ''), sql_varchar) as TABLE_TYPE,)sql"
                 R"sql(convert(nullif('', ''), sql_varchar) as REMARKS)sql"},
    {"schemas", R"sql(select distinct convert(nullif('', ''), sql_varchar) as TABLE_CAT,)sql"
                R"sql(convert(coalesce(table_owner, ''), sql_varchar) as TABLE_SCHEM,)sql"
                R"sql(convert(nullif('', ''), sql_varchar) as TABLE_NAME,)sql"
                R"sql(convert(nullif('', ''), sql_varchar) as TABLE_TYPE,)sql"
                R"sql(convert(nullif('', ''), sql_varchar) as REMARKS)sql"},
    {"table types", R"sql(select distinct convert(nullif('', ''), sql_varchar) as TABLE_CAT,)sql"
                    R"sql(convert(nullif('', ''), sql_varchar) as TABLE_SCHEM,)sql"
                    R"sql(convert(nullif('', ''), sql_varchar) as TABLE_NAME,)sql"
                    R"sql(convert(coalesce(table_type, ''), sql_varchar) as TABLE_TYPE,)sql"
                    R"sql(convert(nullif('', ''), sql_varchar) as REMARKS)sql"},
    {"columns",
     R"sql(select convert(nullif(table_qualifier, ''), sql_varchar) as TABLE_CAT,)sql"
     R"sql(convert(nullif(table_owner, ''), sql_varchar) as TABLE_SCHEM,)sql"
     R"sql(convert(coalesce(table_name, ''), sql_varchar) as TABLE_NAME,)sql"
     R"sql(convert(coalesce(column_name, ''), sql_varchar) as COLUMN_NAME,)sql"
     R"sql(convert(coalesce(case data_type when 9 then 91 when 10 then 92)sql"
     R"sql( when 11 then 93 else data_type end, 0), sql_smallint) as DATA_TYPE,)sql"
     R"sql(convert(coalesce(type_name, ''), sql_varchar) as TYPE_NAME,)sql"
     R"sql("PRECISION" as COLUMN_SIZE,)sql"
     R"sql("LENGTH" as BUFFER_LENGTH,)sql"
     R"sql(convert( case data_type  when 2 then scale when 3 then scale when 4 then scale)sql"
     R"sql( when 5 then scale when -5 then scale when -6 then scale when -7 then scale)sql"
     R"sql( when 10 then scale when 11 then scale when 92 then scale)sql"
     R"sql( when 93 then scale else NULL end, sql_smallint) as DECIMAL_DIGITS,)sql"
     R"sql(radix as NUM_PREC_RADIX,)sql"
     R"sql(convert( coalesce(  case bit_and(convert(flags, sql_integer), 64) )sql"
     R"sql( when 0 then 2  else nullable  end,  0), sql_smallint) as NULLABLE,)sql"
     R"sql(convert(remarks, sql_varchar) as REMARKS,)sql"
     R"sql(convert( case bit_and(convert(flags, sql_integer), 4) when 0 then NULL else )sql"
     R"sql(  case data_type when -1 then NULL when -2 then NULL when -3 then NULL )sql"
     R"sql(when -4 then NULL else '0'   end end, sql_varchar) as COLUMN_DEF,)sql"
     R"sql(convert( coalesce(  case data_type  when 91 then 9  when 9 then 9 )sql"
     R"sql( when 92 then 9  when 10 then 9  when 93 then 9 )sql"
     R"sql( when 11 then 9  else data_type  end,  0), sql_smallint) as SQL_DATA_TYPE,)sql"
     R"sql(convert( case data_type when 91 then 1 when 9 then 1 when 92 then 2)sql"
     R"sql( when 10 then 2 when 93 then 3)sql"
     R"sql( when 11 then 3 else NULL end, sql_smallint) as SQL_DATETIME_SUB,)sql"
     R"sql(convert( case data_type when -1 then "PRECISION" when 1 then "PRECISION")sql"
     R"sql( when 12 then "PRECISION" else NULL end, sql_integer) as CHAR_OCTET_LENGTH,)sql"
     R"sql(coalesce(seq_in_table, 0) as ORDINAL_POSITION,)sql"
     R"sql(convert( case bit_and(convert(flags, sql_integer), 64))sql"
     R"sql( when 0 then '' else   case nullable   when 0 then 'No'  )sql"
     R"sql( when 1 then 'Yes'   else ''   end end, sql_varchar) as IS_NULLABLE)sql"},
    {"special columns",
     R"sql(select convert("SCOPE", sql_smallint) as "SCOPE",)sql"
     R"sql(convert(coalesce(column_name, ''), sql_varchar) as COLUMN_NAME,)sql"
     R"sql(convert(coalesce(case data_type when 9 then 91 when 10 then 92)sql"
     R"sql( when 11 then 93 else data_type end, 0), sql_smallint) as DATA_TYPE,)sql"
     R"sql(convert(coalesce(type_name, ''), sql_varchar) as TYPE_NAME,)sql"
     R"sql(convert("PRECISION", sql_integer) as COLUMN_SIZE,)sql"
     R"sql(convert("LENGTH", sql_integer) as BUFFER_LENGTH,)sql"
     R"sql(convert( case data_type  when 2 then scale when 3 then scale when 4 then scale)sql"
     R"sql( when 5 then scale when -5 then scale when -6 then scale when -7 then scale)sql"
     R"sql( when 10 then scale when 11 then scale when 92 then scale)sql"
     R"sql( when 93 then scale else NULL end, sql_smallint) as DECIMAL_DIGITS,)sql"
     R"sql(convert(pseudo_column, sql_smallint) as PSEUDO_COLUMN)sql"},
    {"column privileges",
     R"sql(select convert(nullif(table_qualifier, ''), sql_varchar) as TABLE_CAT,)sql"
     R"sql(convert(nullif(table_owner, ''), sql_varchar) as TABLE_SCHEM,)sql"
     R"sql(convert(coalesce(table_name, ''), sql_varchar) as TABLE_NAME,)sql"
     R"sql(convert(coalesce(column_name, ''), sql_varchar) as COLUMN_NAME,)sql"
     R"sql(convert(nullif('', ''), sql_varchar) as GRANTOR,)sql"
     R"sql(convert('PUBLIC', sql_varchar) as GRANTEE,)sql"
     R"sql(convert('SELECT', sql_varchar) as PRIVILEGE,)sql"
     R"sql(convert(nullif('', ''), sql_varchar) as IS_GRANTABLE)sql"},
    {"table privileges",
     R"sql(select convert(nullif(table_qualifier, ''), sql_varchar) as TABLE_CAT,)sql"
     R"sql(convert(nullif(table_owner, ''), sql_varchar) as TABLE_SCHEM,)sql"
     R"sql(convert(coalesce(table_name, ''), sql_varchar) as TABLE_NAME,)sql"
     R"sql(convert(grantor, sql_varchar) as GRANTOR,)sql"
     R"sql(convert(coalesce(grantee, ''), sql_varchar) as GRANTEE,)sql"
     R"sql(convert(coalesce(privilege, ''), sql_varchar) as PRIVILEGE,)sql"
     R"sql(convert(nullif(is_grantable, ''), sql_varchar) as IS_GRANTABLE)sql"},
    {"statistics",
     R"sql(select convert(nullif(table_qualifier, ''), sql_varchar) as TABLE_CAT,)sql"
     R"sql(convert(nullif(table_owner, ''), sql_varchar) as TABLE_SCHEM,)sql"
     R"sql(convert(coalesce(table_name, ''), sql_varchar) as TABLE_NAME,)sql"
     R"sql(convert( case index_type)sql"
     R"sql( when 0 then NULL else non_unique end, sql_smallint) as NON_UNIQUE,)sql"
     R"sql(convert( case index_type)sql"
     R"sql( when 0 then NULL else index_qualifier end, sql_varchar) as INDEX_QUALIFIER,)sql"
     R"sql(convert( case index_type)sql"
     R"sql( when 0 then NULL else coalesce(index_name, '') end, sql_varchar) as INDEX_NAME,)sql"
     R"sql(convert(coalesce(index_type, 0), sql_smallint) as "TYPE",)sql"
     R"sql(convert( case index_type)sql"
     R"sql( when 0 then NULL else ordinal_position end, sql_smallint) as ORDINAL_POSITION,)sql"
     R"sql(convert( case index_type)sql"
     R"sql( when 0 then NULL else column_name end, sql_varchar) as COLUMN_NAME,)sql"
     R"sql(convert( case index_type)sql"
     R"sql( when 0 then NULL else "COLLATION" end, sql_char) as ASC_OR_DESC,)sql"
     R"sql(convert( case index_type)sql"
     R"sql( when 0 then "CARDINALITY" else NULL end, sql_integer) as "CARDINALITY",)sql"
     R"sql(convert( case index_type when 0 then pages else NULL end, sql_integer) as PAGES,)sql"
     R"sql(convert( case index_type)sql"
     R"sql( when 0 then NULL else filter_condition end, sql_varchar) as FILTER_CONDITION)sql"},
    {"primary keys",
     R"sql(select convert(nullif(table_qualifier, ''), sql_varchar) as TABLE_CAT,)sql"
     R"sql(convert(nullif(table_owner, ''), sql_varchar) as TABLE_SCHEM,)sql"
     R"sql(convert(coalesce(table_name, ''), sql_varchar) as TABLE_NAME,)sql"
     R"sql(convert(coalesce(column_name, ''), sql_varchar) as COLUMN_NAME,)sql"
     R"sql(convert(coalesce(ordinal_position, 0), sql_smallint) as KEY_SEQ,)sql"
     R"sql(convert(nullif(index_name, ''), sql_varchar) as PK_NAME)sql"},
    {"type info",
     R"sql(select convert( coalesce(  case type_name )sql"
     R"sql( when 'LONGVARBI' then 'LONGVARBINARY' )sql"
     R"sql( when 'LONGVARCH' then 'LONGVARCHAR'  else type_name  end,  ''), sql_varchar) as)sql"
     R"sql( TYPE_NAME,)sql"
     R"sql(coalesce(case data_type when 9 then 91 when 10 then 92)sql"
     R"sql( when 11 then 93 else data_type end, 0) as DATA_TYPE,)sql"
     R"sql("PRECISION" as COLUMN_SIZE,)sql"
     R"sql(convert( case data_type when 1 then literal_prefix when 12 then literal_prefix)sql"
     R"sql( when -1 then literal_prefix when -2 then literal_prefix)sql"
     R"sql( when -3 then literal_prefix)sql"
     R"sql( when -4 then literal_prefix else NULL end, sql_varchar) as LITERAL_PREFIX,)sql"
     R"sql(convert( case data_type when 1 then literal_suffix when 12 then literal_suffix)sql"
     R"sql( when -1 then literal_suffix when -2 then literal_suffix)sql"
     R"sql( when -3 then literal_suffix)sql"
     R"sql( when -4 then literal_suffix else NULL end, sql_varchar) as LITERAL_SUFFIX,)sql"
     R"sql(convert( case data_type when 1 then 'length' when 12 then 'length')sql"
     R"sql( when -1 then 'length' when -2 then 'length' when -3 then 'length')sql"
     R"sql( when -4 then 'length' when 2 then create_params)sql"
     R"sql( when 3 then create_params else NULL end, sql_varchar) as CREATE_PARAMS,)sql"
     R"sql(coalesce(nullable, 0) as NULLABLE,)sql"
     R"sql(coalesce(case_sensitive, 0) as CASE_SENSITIVE,)sql"
     R"sql(coalesce(searchable, 3) as SEARCHABLE,)sql"
     R"sql(convert( case data_type when 2 then unsigned_attributes)sql"
     R"sql( when 3 then unsigned_attributes when 4 then unsigned_attributes)sql"
     R"sql( when 5 then unsigned_attributes when 6 then unsigned_attributes)sql"
     R"sql( when 7 then unsigned_attributes when 8 then unsigned_attributes)sql"
     R"sql( when -5 then unsigned_attributes)sql"
     R"sql( when -6 then unsigned_attributes else NULL end, sql_smallint) as)sql"
     R"sql( UNSIGNED_ATTRIBUTE,)sql"
     R"sql(coalesce(money, 0) as FIXED_PREC_SCALE,)sql"
     R"sql(convert( case data_type when 2 then auto_increment when 3 then auto_increment)sql"
     R"sql( when 4 then auto_increment when 5 then auto_increment)sql"
     R"sql( when -5 then auto_increment)sql"
     R"sql( when -6 then auto_increment else NULL end, sql_smallint) as AUTO_UNIQUE_VALUE,)sql"
     R"sql(convert(local_type_name, sql_varchar) as LOCAL_TYPE_NAME,)sql"
     R"sql(convert( case data_type when 2 then 0 when 3 then 0)sql"
     R"sql( when 11 then 0 else NULL end, sql_smallint) as MINIMUM_SCALE,)sql"
     R"sql(convert( case data_type when 2 then 18 when 3 then 18)sql"
     R"sql( when 11 then 0 else NULL end, sql_smallint) as MAXIMUM_SCALE,)sql"
     R"sql(convert( coalesce(  case data_type  when 9 then 9  when 10 then 9 )sql"
     R"sql( when 11 then 9  else data_type  end,  0), sql_smallint) as SQL_DATA_TYPE,)sql"
     R"sql(convert( case data_type when 9 then 1 when 10 then 2)sql"
     R"sql( when 11 then 3 else NULL end, sql_smallint) as SQL_DATETIME_SUB,)sql"
     R"sql(convert( case data_type when 2 then 10 when 3 then 10 when 6 then 2)sql"
     R"sql( when 7 then 2 when 8 then 2 else NULL end, sql_integer) as NUM_PREC_RADIX,)sql"
     R"sql(convert(nullif(1, 1), sql_smallint) as INTERVAL_PRECISION)sql"},
};

// Compares the select lists alone. Arguments are null unless they choose a form of the list,
// because conditions do not show in this part; ConditionsFollowTheArguments checks the text from
// the from clause on.
TEST(CatalogText, ResultColumnsAreTheDesignedOnes) {
    // A const object without an initializer compiles only while the members of CatalogContext have
    // defaults of their own. The expected lists pin those defaults too: the type codes 91, 92 and
    // 93 show odbc3_types on, and the 2 and '' given to columns without flag bit 64 show the
    // nullable setting at kUnknown.
    const CatalogContext c;
    // The second to fourth calls are the enumerations: "%" in one argument, with empty strings for
    // the other names, makes TablesText select distinct catalogs, schemas or table types. An empty
    // string is not the same as {} here, since a null table name brings back the ordinary listing,
    // as a case in kFromCases shows.
    const std::vector<std::string> texts = {
        text::TablesText(c, {}, {}, {}, {}),
        text::TablesText(c, "%", "", "", {}),
        text::TablesText(c, "", "%", "", {}),
        text::TablesText(c, "", "", "", "%"),
        text::ColumnsText(c, {}, {}, {}, {}),
        text::SpecialColumnsText(c, 1, {}, {}, {}),
        text::ColumnPrivilegesText(c, {}, {}, {}, {}),
        text::TablePrivilegesText(c, {}, {}, {}),
        text::StatisticsText(c, {}, {}, 1),
        text::PrimaryKeysText(c, {}, {}),
        text::TypeInfoText(c, 0),
    };
    // This has to stop the test, not just record a failure: the loop indexes kSelects with the
    // positions of texts and would read past the array if a text had no entry. Equal sizes say
    // nothing about the order, which the comparisons settle.
    ASSERT_EQ(texts.size(), std::size(kSelects));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The match is exact down to blanks, such as the one after the comma behind TABLE_TYPE in
        // the tables list, so a respaced text fails although SQL reads it the same. In the
        // statistics list an index_type of 0 marks the row about the table itself, which carries
        // CARDINALITY and PAGES and has nulls in the index columns.
        EXPECT_EQ(SelectPart(texts[i]), kSelects[i].select) << kSelects[i].name;
    }
}

// One call of a catalog function and the rest of its text. The name appears only in the message of
// a failed comparison, so it can be changed freely.
struct FromCase {
    const char* name;
    // Called inside the test, not while the table is set up, so no catalog function runs during
    // static initialization. The lambdas need no capture, as the contexts they use stand at
    // namespace scope.
    std::function<std::string()> build;
    // Reaches from the blank before from to the end of the statement, order by included. Blanks
    // count: the statistics texts end in one, the fixed conditions of columns, statistics and
    // primary keys are followed by two before and, and in the table privileges texts order by
    // stands right behind the closing quote of the escape character.
    const char* from;
};

// With the defaults names are patterns, so an argument becomes a like with the backslash as escape
// character. The a\_b of one case reaches the text unchanged, and the escape clause makes its
// underscore stand for itself.
const CatalogContext kPatterns;
// Names are compared with =, so ORD% asks for a table of exactly that name and not for those that
// begin with ORD. Fields not named in the braces keep their defaults.
const CatalogContext kIdentifiers{.identifiers = true};
// Here table_schema takes the place of table_owner and there is no table_qualifier. For columns
// and table privileges an empty catalog argument is still tested, against an empty literal: ''
// like '' is true and keeps the rows.
const CatalogContext kSchemaLayout{.layout = Layout::kSchema};

// In TablesText trailing blanks do not hide an enumeration, so "% " with a blank schema still
// lists catalogs, and such a text has neither conditions nor an order. Otherwise the type argument
// is split at commas: blank items drop out, and a quoted item loses its quotes and has a doubled
// quote read as one, so 'A''B' is A'B and is written back as 'A''B'. An item without a closing
// quote keeps its quote as text and becomes '''TABLE'.
const FromCase kFromCases[] = {
    {"tables, all null", [] { return text::TablesText(kPatterns, {}, {}, {}, {}); },
     " from systables order by table_type, table_name"},
    {"catalog enumeration", [] { return text::TablesText(kPatterns, "%", "", "", {}); },
     " from systables"},
    {"catalog enumeration, blanks",
     [] { return text::TablesText(kPatterns, "% ", "  ", "", "anything"); }, " from systables"},
    {"schema enumeration", [] { return text::TablesText(kPatterns, "", "%", "", {}); },
     " from systables"},
    {"type enumeration", [] { return text::TablesText(kPatterns, "", "", "", "%"); },
     " from systables"},
    {"no enumeration with a null table",
     [] { return text::TablesText(kPatterns, "%", "", {}, {}); },
     " from systables order by table_type, table_name"},
    {"quoted types", [] { return text::TablesText(kPatterns, {}, {}, {}, "'TABLE','VIEW'"); },
     " from systables where (table_type like 'TABLE' escape '\\' or table_type like 'VIEW' "
     "escape '\\') order by table_type, table_name"},
    {"plain types", [] { return text::TablesText(kPatterns, {}, {}, {}, "TABLE, VIEW"); },
     " from systables where (table_type like 'TABLE' escape '\\' or table_type like 'VIEW' "
     "escape '\\') order by table_type, table_name"},
    {"empty type items, empty schema, catalog unused",
     [] { return text::TablesText(kPatterns, "X", "", "T", ",, SYSTEM TABLE,"); },
     " from systables where table_name like 'T' escape '\\' and (table_type like 'SYSTEM "
     "TABLE' escape '\\') order by table_type, table_name"},
    {"only blank type items", [] { return text::TablesText(kPatterns, {}, {}, {}, " , "); },
     " from systables order by table_type, table_name"},
    {"a quote inside a quoted type",
     [] { return text::TablesText(kPatterns, {}, {}, {}, "'A''B'"); },
     " from systables where (table_type like 'A''B' escape '\\') order by table_type, "
     "table_name"},
    {"an unterminated quoted type",
     [] { return text::TablesText(kPatterns, {}, {}, {}, "'TABLE"); },
     " from systables where (table_type like '''TABLE' escape '\\') order by table_type, "
     "table_name"},
    {"tables by identifiers", [] { return text::TablesText(kIdentifiers, {}, "S", "ORD%", {}); },
     " from systables where table_owner = 'S' and table_name = 'ORD%' order by table_type, "
     "table_name"},
    {"tables, schema layout", [] { return text::TablesText(kSchemaLayout, {}, "S", "T", "'T'"); },
     " from systables where table_schema like 'S' escape '\\' and table_name like 'T' escape "
     "'\\' and (table_type like 'T' escape '\\') order by table_type, table_name"},
    {"columns, a pattern", [] { return text::ColumnsText(kPatterns, {}, {}, "ORD%", {}); },
     " from syscolumns where bit_and(convert(flags, sql_integer), 1) = 0  and table_name like "
     "'ORD%' escape '\\' order by table_name, seq_in_table"},
    {"columns, an identifier", [] { return text::ColumnsText(kIdentifiers, {}, {}, "ORD%", {}); },
     " from syscolumns where bit_and(convert(flags, sql_integer), 1) = 0  and table_name = "
     "'ORD%' order by table_name, seq_in_table"},
    {"columns, empty catalog, quote and escaped wildcard",
     [] { return text::ColumnsText(kPatterns, "", {}, "O'Brien", "a\\_b"); },
     " from syscolumns where bit_and(convert(flags, sql_integer), 1) = 0  and table_qualifier "
     "like '' escape '\\' and table_name like 'O''Brien' escape '\\' and column_name like "
     "'a\\_b' escape '\\' order by table_name, seq_in_table"},
    {"columns, schema layout", [] { return text::ColumnsText(kSchemaLayout, "", "S", "T", "C"); },
     " from syscolumns where bit_and(convert(flags, sql_integer), 1) = 0  and '' like '' "
     "escape '\\' and table_schema like 'S' escape '\\' and table_name like 'T' escape '\\' "
     "and column_name like 'C' escape '\\' order by table_name, seq_in_table"},
    {"row version columns", [] { return text::SpecialColumnsText(kPatterns, 2, "", "S", "T"); },
     " from syscolumns where seq_in_table = 0 and table_qualifier like '' escape '\\' and "
     "table_owner like 'S' escape '\\' and table_name like 'T' escape '\\'"},
    {"best row identifier", [] { return text::SpecialColumnsText(kPatterns, 1, {}, {}, "T"); },
     " from syscolumns where index_component = 1 and table_name like 'T' escape '\\'"},
    {"another identifier type", [] { return text::SpecialColumnsText(kPatterns, 7, {}, {}, "T"); },
     " from syscolumns where index_component = 1 and table_name like 'T' escape '\\'"},
    {"column privileges",
     [] { return text::ColumnPrivilegesText(kIdentifiers, "", "S", "T", "C"); },
     " from syscolumns where bit_and(convert(flags, sql_integer), 1) = 0  and table_qualifier "
     "= '' and table_owner = 'S' and table_name = 'T' and column_name = 'C' order by "
     "table_name, column_name, privilege"},
    {"table privileges, null", [] { return text::TablePrivilegesText(kPatterns, {}, {}, {}); },
     " from sysprivileges order by table_qualifier, table_owner, table_name, privilege"},
    {"table privileges", [] { return text::TablePrivilegesText(kPatterns, "", "S", "T"); },
     " from sysprivileges  where table_qualifier like '' escape '\\' and table_owner like 'S' "
     "escape '\\' and table_name like 'T' escape '\\'order by table_qualifier, table_owner, "
     "table_name, privilege"},
    {"table privileges, schema layout",
     [] { return text::TablePrivilegesText(kSchemaLayout, "", "S", "T"); },
     " from sysprivileges  where '' like '' escape '\\' and table_schema like 'S' escape '\\' "
     "and table_name like 'T' escape '\\'order by table_schema, table_name, privilege"},
    {"statistics", [] { return text::StatisticsText(kPatterns, {}, "T", 1); },
     " from sysindexes where (valid_index <> x'00' or index_type = 0)  and table_name like 'T' "
     "escape '\\' order by non_unique, index_type, index_qualifier, index_name, "
     "ordinal_position "},
    {"statistics, unique", [] { return text::StatisticsText(kPatterns, "S", "T", 0); },
     " from sysindexes where (valid_index <> x'00' or index_type = 0)  and table_owner like "
     "'S' escape '\\' and table_name like 'T' escape '\\' and non_unique = 0 order by "
     "non_unique, index_type, index_qualifier, index_name, ordinal_position "},
    {"statistics, schema layout", [] { return text::StatisticsText(kSchemaLayout, "S", {}, 0); },
     " from sysindexes where (valid_index <> x'00' or index_type = 0)  and table_schema like "
     "'S' escape '\\' and non_unique = 0 order by non_unique, index_type, index_qualifier, "
     "index_name, ordinal_position "},
    {"primary keys", [] { return text::PrimaryKeysText(kPatterns, "S", "T"); },
     " from sysindexes where primary_key <> 0 and ordinal_position > 0  and table_owner like "
     "'S' escape '\\' and table_name like 'T' escape '\\' order by table_name, "
     "ordinal_position"},
    {"every type", [] { return text::TypeInfoText(kPatterns, 0); },
     " from systypes order by data_type"},
    {"varchar", [] { return text::TypeInfoText(kPatterns, 12); },
     " from systypes where data_type = 12 order by data_type"},
    {"date, ODBC 3", [] { return text::TypeInfoText(kPatterns, 91); },
     " from systypes where data_type = 9 order by data_type"},
    {"date, ODBC 2", [] { return text::TypeInfoText(kPatterns, 9); },
     " from systypes where data_type = 9 order by data_type"},
    {"time", [] { return text::TypeInfoText(kPatterns, 92); },
     " from systypes where data_type = 10 order by data_type"},
    {"timestamp", [] { return text::TypeInfoText(kPatterns, 93); },
     " from systypes where data_type = 11 order by data_type"},
    {"smallest code", [] { return text::TypeInfoText(kPatterns, -32768); },
     " from systypes where data_type = -32768 order by data_type"},
};

// A null argument adds no condition, but an empty one differs by function: ColumnsText with an
// empty catalog asks for table_qualifier like '', while TablesText drops an empty schema and adds
// nothing for catalog X. Alternatives joined by or, such as the types or the valid_index test,
// stand in parentheses because and binds tighter; without them a second type would pass whatever
// the table name is.
TEST(CatalogText, ConditionsFollowTheArguments) {
    // Some arguments are codes, not names. An identifier type of 2 selects seq_in_table = 0, while
    // 1 and 7 both select index_component = 1. For StatisticsText 0 adds non_unique = 0 and 1 adds
    // nothing. TypeInfoText takes 0 as no filter and turns the ODBC 3 codes 91, 92 and 93 into 9,
    // 10 and 11, so 91 and 9 give the same text.
    for (const FromCase& c : kFromCases) {
        // A failed comparison does not end the loop, so one run shows all the cases that a change
        // to the texts touches.
        EXPECT_EQ(FromPart(c.build()), c.from) << c.name;
    }
}

// The connection's "Nullable" setting decides the nullability of columns
// whose flags lack bit 64.
TEST(CatalogText, NullabilityFollowsTheConnectionSetting) {
    // Pairs a setting with the two forms it takes in one ColumnsText statement: a number in
    // NULLABLE and a word in IS_NULLABLE. The two have to agree, or an application would read
    // contradictory answers about the same column.
    struct Case {
        NullableSetting setting;
        // Held as a string because it is pasted into the expected SQL. In ODBC 0, 1 and 2 are
        // SQL_NO_NULLS, SQL_NULLABLE and SQL_NULLABLE_UNKNOWN.
        const char* code;
        // A complete SQL literal with its quotes, so the unknown setting is '' and not an empty
        // C++ string. The member hides the namespace alias of the same name only within this
        // struct; text::ColumnsText in the loop still means the catalog function.
        const char* text;
    };
    // The temporaries live as long as the loop, since the range is bound to the braced list
    // itself. The kUnknown case yields the same two expressions as the columns entry of kSelects,
    // which is built from the defaults.
    for (const Case& c :
         {Case{NullableSetting::kNoNulls, "0", "'No'"}, Case{NullableSetting::kNulls, "1", "'Yes'"},
          Case{NullableSetting::kUnknown, "2", "''"}}) {
        // For kNulls the searches below look for "when 0 then 1" and "when 0 then 'Yes'". bit_and
        // yields 0 for a column without bit 64; a column with that bit falls to the else branch,
        // where the dictionary's own nullable value decides and the setting has no say.
        const std::string sql = text::ColumnsText({.nullable = c.setting}, {}, {}, {}, {});
        // The two blanks after 64) and the alias at the end tie the match to NULLABLE. The
        // IS_NULLABLE expression tests the same bit but has one blank there.
        EXPECT_NE(sql.find("64)  when 0 then " + std::string(c.code) +
                           "  else nullable  end,  0), sql_smallint) as NULLABLE,"),
                  std::string::npos)
            << c.code;
        // This search stops before the alias, so the single blank after 64) and the nested case
        // tell it from the NULLABLE expression. The 'No' at its end belongs to columns that have
        // bit 64 and a nullable of 0, and is the same under all three settings.
        EXPECT_NE(sql.find("64) when 0 then " + std::string(c.text) +
                           " else   case nullable   when 0 then 'No'"),
                  std::string::npos)
            << c.text;
    }
}

// An ODBC 2 application gets the codes the data dictionary holds.
TEST(CatalogText, TypeCodesForAnOdbc2Application) {
    // With this off data_type goes out as stored: a date stays 9 where the default context maps it
    // to 91, a time 10 in place of 92, and a timestamp 11 in place of 93.
    const CatalogContext odbc2{.odbc3_types = false};
    // The commas at both ends make the match one whole column, so a case left around data_type or
    // a changed alias fails the check. SelectPart keeps the conditions and the order out of the
    // search.
    EXPECT_NE(SelectPart(text::ColumnsText(odbc2, {}, {}, {}, {}))
                  .find(",convert(coalesce(data_type, 0), sql_smallint) as DATA_TYPE,"),
              std::string::npos);
    EXPECT_NE(SelectPart(text::SpecialColumnsText(odbc2, 1, {}, {}, {}))
                  .find(",convert(coalesce(data_type, 0), sql_smallint) as DATA_TYPE,"),
              std::string::npos);
    // The type info list has no convert around DATA_TYPE, whichever codes are asked for, so the
    // text searched for differs from the two above.
    EXPECT_NE(
        SelectPart(text::TypeInfoText(odbc2, 0)).find(",coalesce(data_type, 0) as DATA_TYPE,"),
        std::string::npos);
}

TEST(CatalogText, TheCurrentCatalogIsOneLiteral) {
    // The apostrophe has to be doubled on its way into the text. Left single, it would end the
    // literal after O and leave the C behind it as stray SQL.
    const CatalogContext named{.current_catalog = "O'C"};
    // A result of 0 means the statement begins with this text, so select distinct is checked along
    // with the literal. The enumeration wraps the name in coalesce, which keeps an empty name as
    // an empty string.
    EXPECT_EQ(SelectPart(text::TablesText(named, "%", "", "", {}))
                  .find("select distinct convert(coalesce('O''C', ''), sql_varchar) as TABLE_CAT,"),
              0u);
    // The ordinary listing uses nullif instead, which makes TABLE_CAT null when the catalog name
    // is empty. For O'C both forms return the name, so the literal is written the same way in
    // each.
    EXPECT_EQ(SelectPart(text::TablesText(named, {}, {}, {}, {}))
                  .find("select convert(nullif('O''C', ''), sql_varchar) as TABLE_CAT,"),
              0u);
}

// Without a catalog column, TABLE_CAT is null and TABLE_SCHEM the schema.
TEST(CatalogText, SchemaLayoutColumns) {
    // The whole statement is kept, not just its select part, so that the searches for table_owner
    // and table_qualifier below also cover the conditions and the order.
    const std::string columns = text::ColumnsText(kSchemaLayout, {}, {}, {}, {});
    // nullif of two equal values is null, and the convert around it gives that null column the
    // type varchar. The text runs on into TABLE_SCHEM to show that the two columns stay in this
    // order.
    EXPECT_EQ(columns.find("select convert(nullif('', ''), sql_varchar) as TABLE_CAT,convert("
                           "nullif(table_schema, ''), sql_varchar) as TABLE_SCHEM,"),
              0u);
    // A column of the owner layout left in the text would be refused on this layout with 42S22, as
    // OwnerTextsFindNoColumnOnTheSchemaLayout in catalogparse_test.cpp shows.
    EXPECT_EQ(columns.find("table_owner"), std::string::npos);
    EXPECT_EQ(columns.find("table_qualifier"), std::string::npos);
    // The schema enumeration needs a check of its own because it builds TABLE_SCHEM with coalesce
    // where the listings use nullif, so a null schema is returned as an empty string.
    EXPECT_NE(text::TablesText(kSchemaLayout, "", "%", "", {})
                  .find(",convert(coalesce(table_schema, ''), sql_varchar) as TABLE_SCHEM,"),
              std::string::npos);
}

}  // namespace
