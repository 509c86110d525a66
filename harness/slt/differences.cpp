// The list of intended differences between the published material and the
// dialect.
#include "harness/slt/differences.h"

namespace ks::slt {

// Holds the table of constructs on which the dialect and the published material part, and looks up
// a single row by its enum value. The table is built once and shared by all callers through const
// references, so a row's address can be kept. A row either describes a refusal, optionally with
// the SQLSTATE and message text the error must carry, or a statement that runs and answers
// differently. DifferenceOf takes the enum value as an index, so the table's order is part of its
// contract.
const std::vector<Difference>& Differences() {
    // Row n must describe the enumerator with value n: kNullOperand is 0, kCast is 1, and
    // kSymmetricBetween, the first row that is not a refusal, is 25. A new construct has to go
    // into the enum and into this list at the same position, or every row after it is looked up
    // under the wrong construct. The values in a row follow the field order of Difference:
    // construct, name, reason, refused, state, text. An empty state or text asks for nothing in
    // particular; division by zero, for one, fixes the state 22012 but no message.
    static const std::vector<Difference> list = {
        {Construct::kNullOperand, "NULL operand",
         "the literal NULL stands only in VALUES, SET and as a CASE result, never as an operand",
         true, "", ""},
        {Construct::kCast, "CAST", "CAST is not in the dialect; conversions are written CONVERT",
         true, "", ""},
        {Construct::kSignChain, "sign chain",
         "a unary sign takes a primary or a numeric literal, not another signed term (- - x)", true,
         "", ""},
        {Construct::kSubqueryAsValue, "subquery as value",
         "a subquery stands only right of a comparison, in IN, ANY, ALL and EXISTS; not in the "
         "select list, in arithmetic or left of a comparison",
         true, "", ""},
        {Construct::kCountOfExpression, "COUNT(expression)",
         "COUNT takes * or DISTINCT column only", true, "", ""},
        {Construct::kAggregateAll, "aggregate ALL", "set functions take no ALL", true, "", ""},
        {Construct::kAggregateDistinctExpression, "DISTINCT expression",
         "DISTINCT in a set function takes a column, not an expression", true, "", ""},
        {Construct::kIntersectExcept, "INTERSECT/EXCEPT", "only UNION [ALL] combines queries", true,
         "", ""},
        {Construct::kParenthesisedUnion, "parenthesised UNION",
         "UNION operands are not grouped in parentheses", true, "", ""},
        {Construct::kReusedCorrelationName, "reused correlation name",
         "correlation names are unique across a query and all its subqueries (the harness "
         "renames the inner table where the subquery never qualifies a column with its name)",
         true, "42000", "Duplicate correlation name"},
        {Construct::kJoinWithoutOuter, "JOIN without OUTER",
         "joins are written LEFT OUTER JOIN or INNER JOIN ... ON; bare, CROSS and NATURAL JOIN "
         "and USING are not in the dialect",
         true, "", ""},
        {Construct::kInListExpression, "IN list expression",
         "an IN list holds literals, parameters and USER only: no NULL, columns or expressions, "
         "and it is never empty",
         true, "", ""},
        {Construct::kSelectWithoutFrom, "SELECT without FROM", "every query has a FROM clause",
         true, "", ""},
        {Construct::kConcatOperator, "|| operator", "strings are joined with CONCAT", true, "", ""},
        {Construct::kOrderByExpression, "ORDER BY expression",
         "ORDER BY takes result column numbers, columns and result names, not expressions", true,
         "", ""},
        {Construct::kGroupByExpression, "GROUP BY expression",
         "GROUP BY takes columns only, not expressions or numbers", true, "", ""},
        {Construct::kLikeColumnPattern, "LIKE column pattern",
         "a LIKE pattern is a string literal, a parameter or USER", true, "", ""},
        {Construct::kValuesExpression, "VALUES expression",
         "VALUES holds literals, parameters, NULL and USER only", true, "", ""},
        {Construct::kIndexStatement, "index statement",
         "indexes are keys of the table's file, declared in CREATE TABLE: a CREATE INDEX that "
         "cannot be folded into its table's definition, DROP INDEX and REINDEX are not in the "
         "dialect",
         true, "", ""},
        {Construct::kDuplicateFirstKey, "duplicate first key",
         "on GnuCOBOL files a table's first key is its record key, which holds each value once: "
         "a CREATE INDEX that would be the first key of its table and is not UNIQUE is left out "
         "(the table is created without it)",
         true, "", ""},
        {Construct::kIfExists, "IF [NOT] EXISTS", "CREATE and DROP take no IF [NOT] EXISTS", true,
         "", ""},
        {Construct::kViewOrTrigger, "views and triggers", "there are no views and no triggers",
         true, "", ""},
        {Construct::kDivisionByZero, "division by zero",
         "dividing by zero stops the statement with 22012 instead of giving NULL", true, "22012",
         ""},
        {Construct::kViewNeverCreated, "query on a view",
         "the statement reads a view the script defines; there are no views, so it was never "
         "created",
         true, "", ""},
        {Construct::kAggregateWithColumn, "aggregate combined with a column",
         "a set function and a column outside it in one arithmetic expression or comparison are "
         "refused",
         true,
         "42000", "An aggregate function"},
        {Construct::kSymmetricBetween, "symmetric BETWEEN",
         "x BETWEEN a AND b is true also when b <= x <= a", false, "", ""},
        {Construct::kIntegerAverage, "integer AVG",
         "AVG has its argument's type: over integers it divides as integers", false, "", ""},
        {Construct::kSumDouble, "SUM typed DOUBLE",
         "SUM is typed DOUBLE whatever its argument: arithmetic on the SUM of integers is not "
         "integer arithmetic",
         false, "", ""},
        {Construct::kGroupByAlias, "GROUP BY alias",
         "a GROUP BY name that a select-list alias has names that result column first, before "
         "a column of the table",
         false, "", ""},
        {Construct::kNullIsValue, "NULL is a value",
         "NULL compares equal to NULL and lower than every other value: a comparison with NULL "
         "is TRUE or FALSE, never UNKNOWN (the query with its conditions written out in three "
         "values gives the published answer)",
         false, "", ""},
        {Construct::kNumericNullStored, "numeric NULL stored",
         "a numeric field holds no NULL: a NULL written into a numeric column reads back as 0 "
         "(SQLite over the rows as stored gives the engine's answer)",
         false, "", ""},
    };
    // The reference stays valid after the return because the vector is static. It is filled on the
    // first call, and the language makes that initialization happen once even when several threads
    // arrive together. The names and reasons are views of string literals, which live as long as
    // the program, so copies of a row may keep them.
    return list;
}

// Returns the row itself, not a copy, in constant time and without comparing the row's construct
// field with the argument. A row out of place would therefore go unnoticed here and give another
// construct's reason and refusal flag.
const Difference& DifferenceOf(Construct construct) {
    // The cast is needed because an enum class does not convert to an index by itself. The
    // subscript has no bounds check, so the argument must be one of the enumerators and have its
    // row in the list; kNumericNullStored, the last, reads index 30 of 31 rows.
    return Differences()[static_cast<std::size_t>(construct)];
}

}  // namespace ks::slt
