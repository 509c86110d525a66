// Every production of the grammar, accepted and rejected, as canonical trees
// and exact messages.
#include <gmock/gmock.h>

#include "tests/parser/parser_fixture.h"

namespace ks::test {
namespace {

struct AcceptedCase {
    std::string sql;
    std::vector<std::string> trees;
};

struct RejectedCase {
    std::string sql;
    std::vector<std::string> messages;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.sql;
}

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.sql;
}

const AcceptedCase kAccepted[] = {
#include "tests/parser/accepted_cases.inc"
};

const RejectedCase kRejected[] = {
#include "tests/parser/rejected_cases.inc"
};

class Accepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(Accepted, GivesItsTree) {
    const Parsed parsed = Parse(GetParam().sql);
    EXPECT_THAT(parsed.messages, ::testing::IsEmpty());
    EXPECT_EQ(parsed.code, DBC_SUCCESS);
    EXPECT_EQ(parsed.trees, GetParam().trees);
}

INSTANTIATE_TEST_SUITE_P(Grammar, Accepted, ::testing::ValuesIn(kAccepted));

class Rejected : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(Rejected, LeavesItsMessages) {
    const Parsed parsed = Parse(GetParam().sql);
    EXPECT_EQ(parsed.messages, GetParam().messages);
    EXPECT_LT(parsed.code, 0);
}

INSTANTIATE_TEST_SUITE_P(Grammar, Rejected, ::testing::ValuesIn(kRejected));

}  // namespace
}  // namespace ks::test
