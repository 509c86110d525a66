// The list of intended differences between the NIST modules and the dialect.
#include "harness/slt/nist/nistdifferences.h"

namespace ks::slt {
namespace {

constexpr std::string_view kNumericNullAsZero = "numeric NULL as zero";
constexpr std::string_view kNullIsAValue = "NULL is a value";
constexpr std::string_view kNoTransactions = "no transactions";
constexpr std::string_view kRowsWrittenOneByOne = "rows written one by one";
constexpr std::string_view kCaseInsensitiveLike = "case-insensitive LIKE";
constexpr std::string_view kSymmetricBetween = "symmetric BETWEEN";
constexpr std::string_view kParenthesisedUnion = "parenthesised UNION";
constexpr std::string_view kReusedCorrelationName = "reused correlation name";
constexpr std::string_view kAggregateAll = "aggregate ALL";
constexpr std::string_view kFirstRowOfASubquery = "first row of a subquery";
constexpr std::string_view kAggregateComparedWithAColumn = "aggregate compared with a column";
constexpr std::string_view kViews = "views";
constexpr std::string_view kNoPrivileges = "no privileges";

}  // namespace

const std::vector<NistDifferenceReason>& NistDifferenceReasons() {
    static const std::vector<NistDifferenceReason> list = {
        {kNumericNullAsZero,
         "a numeric column of a data file has no null indicator: NULL is written as zero and reads "
         "back as 0, so IS NULL, COUNT, AVG and DISTINCT see a zero"},
        {kNullIsAValue,
         "NULL compares equal to NULL and lower than every other value: a comparison with NULL is "
         "TRUE or FALSE, never UNKNOWN"},
        {kNoTransactions,
         "there are no transactions: COMMIT WORK and ROLLBACK WORK are not in the dialect and "
         "every change stays at once"},
        {kRowsWrittenOneByOne,
         "a statement writes its rows one by one: a key is checked when its row is written (key = "
         "key + 1 meets the next row), and the rows written before an error stay"},
        {kCaseInsensitiveLike, "LIKE compares letters without regard to case"},
        {kSymmetricBetween, "x BETWEEN a AND b is true also when b <= x <= a"},
        {kParenthesisedUnion, "UNION operands are not grouped in parentheses"},
        {kReusedCorrelationName,
         "correlation names are unique across a query and all its subqueries"},
        {kAggregateAll, "set functions take no ALL"},
        {kFirstRowOfASubquery,
         "a subquery compared as a value gives its first row; more rows are no error"},
        {kAggregateComparedWithAColumn,
         "a set function is compared only with a literal, a parameter or another set function, not "
         "with a column or a subquery"},
        {kViews,
         "there are no views, so rows the test inserts or changes through a view are not there"},
        {kNoPrivileges,
         "the catalog is created unprotected, so no rights are checked (GRANT is not in the "
         "dialect)"},
    };
    return list;
}

const std::vector<NistDifference>& NistDifferences() {
    static const std::vector<NistDifference> list = {
        // numeric NULL as zero: a numeric column of a data file has no null indicator: NULL is
        // written as zero and reads back as 0, so IS NULL, COUNT, AVG and DISTINCT see a zero
        {"0009", 2, kNumericNullAsZero, "If 0 rows selected?"},
        {"0009", 3, kNumericNullAsZero, "If EMPNUM = 'E9' and HOURS = 0?"},
        {"0020", 2, kNumericNullAsZero, "If EMPNUM = 'E18' and HOURS = 0?"},
        {"0022", 2, kNumericNullAsZero, "If 0 rows selected?"},
        {"0031", 2, kNumericNullAsZero, "If 0 rows selected?"},
        {"0039", 2, kNumericNullAsZero, "If count = 5?"},
        {"0110", 2, kNumericNullAsZero, "If 13 rows are selected?"},
        {"0113", 2, kNumericNullAsZero, "If 13 rows are selected?"},
        {"0120", 3, kNumericNullAsZero, "If 0 rows selected?"},
        {"0120", 6, kNumericNullAsZero, "If count = 0?"},
        {"0123", 1, kNumericNullAsZero, "If 0 rows selected?"},
        {"0181", 2, kNumericNullAsZero, "If 3 rows are selected with GRADEs: 0, 10, 12?"},
        {"0277", 5, kNumericNullAsZero, "If count = 0?"},
        {"0279", 4, kNumericNullAsZero, "If count = 3?"},
        {"0418", 1, kNumericNullAsZero, "If AVG(T1.COL4) = 110?"},
        {"0418", 2, kNumericNullAsZero, "If AVG(T1.COL4 + T2.COL4) = 221?"},
        {"0418", 4, kNumericNullAsZero, "If COUNT(DISTINCT T1.COL4) = 4?"},
        {"0436", 2, kNumericNullAsZero, "If INTTEST = 0?"},
        {"0436", 3, kNumericNullAsZero, "If REALTEST = 0?"},
        {"0436", 4, kNumericNullAsZero, "If count = 0?"},
        {"0436", 5, kNumericNullAsZero, "If SMALLTEST = 0?"},
        {"0436", 6, kNumericNullAsZero, "If DOUBLETEST = 0?"},
        {"0436", 7, kNumericNullAsZero, "If count = 0?"},
        {"0436", 8, kNumericNullAsZero, "If FLOATTEST = 0?"},
        {"0436", 9, kNumericNullAsZero, "If count = 0?"},
        {"0436", 10, kNumericNullAsZero, "If NUMTEST = 0?"},
        {"0436", 11, kNumericNullAsZero, "If NUMTEST = 0?"},
        // NULL is a value: NULL compares equal to NULL and lower than every other value: a
        // comparison with NULL is TRUE or FALSE, never UNKNOWN
        {"0432", 2, kNullIsAValue, "If count = 3?"},
        {"0432", 4, kNullIsAValue, "If count = 5?"},
        {"0432", 6, kNullIsAValue, "If count = 5?"},
        // no transactions: there are no transactions: COMMIT WORK and ROLLBACK WORK are not in the
        // dialect and every change stays at once
        {"0037", 4, kNoTransactions, "If count = 0?"},
        {"0038", 4, kNoTransactions, "If count = 11?"},
        {"0062", 3, kNoTransactions, "If count = 4?"},
        {"0251", 6, kNoTransactions, "If count = 0?"},
        {"0252", 5, kNoTransactions, "If SUM(GRADE) = 128?"},
        {"0274", 4, kNoTransactions, "If count = 0?"},
        {"0274", 5, kNoTransactions, "If 0 rows selected?"},
        // rows written one by one: a statement writes its rows one by one: a key is checked when
        // its row is written (key = key + 1 meets the next row), and the rows written before an
        // error stay
        {"0124", 1, kRowsWrittenOneByOne, "If ERROR?"},
        {"0124", 2, kRowsWrittenOneByOne, "If count = 6 and SUM(NUMKEY) = 24?"},
        {"0267", 1, kRowsWrittenOneByOne, "If ERROR?"},
        {"0267", 2, kRowsWrittenOneByOne, "If count = 1?"},
        {"0272", 4, kRowsWrittenOneByOne, "If count = 7?"},
        // case-insensitive LIKE: LIKE compares letters without regard to case
        {"0208", 3, kCaseInsensitiveLike, "If 2 rows are selected?"},
        {"0208", 4, kCaseInsensitiveLike, "If 2 rows are selected?"},
        {"0229", 2, kCaseInsensitiveLike, "If 2 rows are selected?"},
        {"0229", 3, kCaseInsensitiveLike, "If 2 rows are selected?"},
        // symmetric BETWEEN: x BETWEEN a AND b is true also when b <= x <= a
        {"0269", 1, kSymmetricBetween, "If count = 6?"},
        {"0269", 2, kSymmetricBetween, "If count = 1?"},
        // parenthesised UNION: UNION operands are not grouped in parentheses
        {"0160", 1, kParenthesisedUnion, "If ERROR?"},
        // reused correlation name: correlation names are unique across a query and all its
        // subqueries
        {"0158", 1, kReusedCorrelationName, "If ERROR?"},
        {"0262", 2, kReusedCorrelationName, "If ERROR?"},
        {"0262", 3, kReusedCorrelationName, "If ERROR?"},
        {"0262", 4, kReusedCorrelationName, "If ERROR?"},
        // aggregate ALL: set functions take no ALL
        {"0167", 2, kAggregateAll, "If ERROR?"},
        // first row of a subquery: a subquery compared as a value gives its first row; more rows
        // are no error
        {"0104", 1, kFirstRowOfASubquery, "If 2 rows are selected?"},
        {"0104", 2, kFirstRowOfASubquery, "If 2 rows are selected?"},
        // aggregate compared with a column: a set function is compared only with a literal, a
        // parameter or another set function, not with a column or a subquery
        {"0259", 3, kAggregateComparedWithAColumn, "If ERROR?"},
        {"0434", 1, kAggregateComparedWithAColumn, "If ERROR?"},
        {"0434", 2, kAggregateComparedWithAColumn, "If ERROR?"},
        // views: there are no views, so rows the test inserts or changes through a view are not
        // there
        {"0212", 7, kViews, "If count = 0?"},
        // no privileges: the catalog is created unprotected, so no rights are checked (GRANT is not
        // in the dialect)
        {"0527", 1, kNoPrivileges, "If 1 row is selected?"},
        {"0527", 2, kNoPrivileges, "If 1 row is inserted?"},
        {"0527", 3, kNoPrivileges, "If 3 rows are updated?"},
        {"0527", 4, kNoPrivileges, "If 3 rows are deleted?"},
    };
    return list;
}

const NistDifference* NistDifferenceOf(std::string_view test, int check) {
    for (const NistDifference& d : NistDifferences()) {
        if (d.test == test && (d.check == 0 || d.check == check)) {
            return &d;
        }
    }
    return nullptr;
}

}  // namespace ks::slt
