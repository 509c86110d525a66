// Reading attribute strings and separated lists: the parser lists every
// keyword, the iterator only pairs with a value; braces, stray "=" and
// blanks follow the tokenizer's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/attr/attr_support.h"

namespace {

using ks::test::IterateAttributes;
using ks::test::IterateItems;
using ks::test::ParseAttributes;
using ks::test::ParseItems;
using Texts = std::vector<std::string>;

struct ReadCase {
    std::string text;
    Texts parsed;
    Texts iterated;
};

TEST(AttributeStrings, ParserListsEveryKeywordIteratorOnlyPairsWithValue) {
    const ReadCase cases[] = {
        {"Protocol=TCP; Port =2000;;Host",
         {"Protocol=TCP", " Port=2000", "Host"},
         {"Protocol=TCP", " Port=2000"}},
        {"A;B", {"A", "B"}, {}},
        {"A=;B=2", {"A", "B=2"}, {"B=2"}},
        {"A==B;C=1", {"A", "C=1"}, {"C=1"}},
        {"A=B=C;D=1", {"A=B", "D=1"}, {"A=B", "D=1"}},
        {"=x;A=1", {"A=1"}, {"A=1"}},
        {"==x;=;A=1=", {"A=1"}, {"A=1"}},
        {"  A = 1  ;B=2  ", {"  A= 1", "B=2"}, {"  A= 1", "B=2"}},
        {"A=1;;;", {"A=1"}, {"A=1"}},
        {"", {}, {}},
        {"   ", {}, {}},
        // A blank keyword or value is null in the parser and empty in the
        // iterator, which still hands the pair out.
        {"{ }=x;K={ }", {"<null>=x", "K"}, {"=x", "K="}},
        {"K={}", {"K"}, {"K="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseAttributes(c.text), c.parsed);
        EXPECT_EQ(IterateAttributes(c.text), c.iterated);
    }
}

TEST(AttributeStrings, BracesQuoteSeparatorsAndNestedBracesStay) {
    const ReadCase cases[] = {
        {"Connect={Protocol=TCP;Port=2000};Host=h",
         {"Connect=Protocol=TCP;Port=2000", "Host=h"},
         {"Connect=Protocol=TCP;Port=2000", "Host=h"}},
        {"A={x{y}z}", {"A=x{y}z"}, {"A=x{y}z"}},
        {"A={{x}}", {"A={x}"}, {"A={x}"}},
        {"A={a;{b=c};d}", {"A=a;{b=c};d"}, {"A=a;{b=c};d"}},
        {"{K;1}=v", {"K;1=v"}, {"K;1=v"}},
        // An unclosed brace runs to the end of the text.
        {"A={unclosed;B=2", {"A=unclosed;B=2"}, {"A=unclosed;B=2"}},
        {"A={ lead ;B=2", {"A= lead ;B=2"}, {"A= lead ;B=2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseAttributes(c.text), c.parsed);
        EXPECT_EQ(IterateAttributes(c.text), c.iterated);
    }
}

TEST(AttributeStrings, StrayBracesNeverReachBeyondTheText) {
    // Text in front of a brace and closing braces without an opening one
    // carry no meaning; what matters is that no token reads past its text.
    // The iterator helper checks every range it is given.
    const ReadCase cases[] = {
        {"K=ab{cd}", {"K=cd"}, {"K=cd"}},
        {"K=a}{b", {"K=b"}, {"K=b"}},
        {"K=}}}{x", {"K=x"}, {"K=x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseAttributes(c.text), c.parsed);
        EXPECT_EQ(IterateAttributes(c.text), c.iterated);
    }
    for (std::string text :
         {"x}{y", "}}{", "a{b}c{", "{a;b}}c}=d", "{{a}}}}{b", "{a}b{c}d", "{{{"}) {
        SCOPED_TRACE(text);
        IterateAttributes(text);
        IterateAttributes("K=" + text + ";L=1");
    }
}

TEST(AttributeStrings, OnlyTheGivenCharactersAreRead) {
    const std::string text = "A=123;B=4";
    EXPECT_EQ(ParseAttributes(text, 4), (Texts{"A=12"}));
    EXPECT_EQ(IterateAttributes(text, 4), (Texts{"A=12"}));
    // The brace that would close the value lies beyond the length.
    const std::string braced = "K={a;b};L=1";
    EXPECT_EQ(IterateAttributes(braced, 6), (Texts{"K=a;b"}));
    // A NUL ends the text.
    const std::string with_nul("A=1\0B=2", 7);
    EXPECT_EQ(ParseAttributes(with_nul, 7), (Texts{"A=1"}));
    EXPECT_EQ(IterateAttributes(with_nul, 7), (Texts{"A=1"}));
    EXPECT_EQ(ParseAttributes(text, 0), Texts{});
}

TEST(AttributeStrings, NullHandlesAndTextsAreHarmless) {
    ks::test::ScopedQueue queue;
    EXPECT_EQ(DBCNextAttributeS(queue, nullptr), nullptr);
    EXPECT_EQ(DBCNextSeparatedItemS(queue, nullptr), nullptr);
    EXPECT_EQ(DBCCloseAttributeStringS(queue, nullptr), DBC_SUCCESS);
    EXPECT_EQ(DBCCloseSeparatedListS(queue, nullptr), DBC_SUCCESS);
    DBCHANDLE iterator = DBCOpenAttributeStringS(queue, nullptr, DBC_NTS);
    ASSERT_NE(iterator, nullptr);
    EXPECT_EQ(DBCNextAttributeS(queue, iterator), nullptr);
    DBCCloseAttributeStringS(queue, iterator);
    ks::test::Parsed parsed;
    EXPECT_EQ(DBCParseAttributeStringS(queue, parsed.heap(), parsed.list(), nullptr, 5),
              DBC_SUCCESS);
    EXPECT_TRUE(parsed.elements().empty());
    EXPECT_TRUE(ks::test::DrainQueue(queue).empty());
}

TEST(AttributeStrings, AParseWithoutMemoryStopsWithTheQueuesError) {
    ks::test::ScopedQueue queue;
    EXPECT_EQ(DBCParseAttributeStringS(queue, nullptr, nullptr, "A=1;B=2", DBC_NTS), DBC_ERROR);
    auto records = ks::test::DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY001");
}

TEST(SeparatedLists, ItemsFollowTheBraceRuleAndEmptyItemsAreSkipped) {
    const ReadCase cases[] = {
        {"a, b ,,{c,d}", {"a", " b", "c,d"}, {"a", " b", "c,d"}},
        {"{a,b},c", {"a,b", "c"}, {"a,b", "c"}},
        {"a, ,b", {"a", "<null>", "b"}, {"a", "", "b"}},
        {",,,", {}, {}},
        {"", {}, {}},
        {"x=1;y", {"x=1;y"}, {"x=1;y"}},
        {"{a,{b,c}},d", {"a,{b,c}", "d"}, {"a,{b,c}", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseItems(c.text), c.parsed);
        EXPECT_EQ(IterateItems(c.text), c.iterated);
    }
}

}  // namespace
