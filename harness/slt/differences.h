// The intended differences between the published sqllogictest material and
// this dialect: each construct the dialect refuses or answers otherwise, and
// why. A record that fails only where it holds one of them is counted "not
// in dialect" with the reason; every other failure is a failure.
#pragma once

#include <string_view>
#include <vector>

namespace ks::slt {

enum class Construct {
    // refused by the parser or compiler
    kNullOperand,
    kCast,
    kSignChain,
    kSubqueryAsValue,
    kCountOfExpression,
    kAggregateAll,
    kAggregateDistinctExpression,
    kIntersectExcept,
    kParenthesisedUnion,
    kReusedCorrelationName,
    kJoinWithoutOuter,
    kInListExpression,
    kSelectWithoutFrom,
    kConcatOperator,
    kOrderByExpression,
    kGroupByExpression,
    kLikeColumnPattern,
    kValuesExpression,
    kIndexStatement,
    kDuplicateFirstKey,
    kIfExists,
    kViewOrTrigger,
    kDivisionByZero,
    kViewNeverCreated,
    kAggregateWithColumn,
    // run, with another result
    kSymmetricBetween,
    kIntegerAverage,
    kSumDouble,
    kGroupByAlias,
    kNullIsValue,
    kNumericNullStored,
};

struct Difference {
    Construct construct;
    std::string_view name;    // a short name, printed with the counts
    std::string_view reason;  // why the dialect differs
    // The dialect refuses it (the record then must fail with an error; where
    // `state` is set, with that SQLSTATE, and where `text` is set, with a
    // message holding it); otherwise the record runs and its result differs,
    // which the harness confirms by running the query in the standard form.
    bool refused;
    std::string_view state;
    std::string_view text;
};

// The whole list, in the order of Construct.
const std::vector<Difference>& Differences();

const Difference& DifferenceOf(Construct construct);

}  // namespace ks::slt
