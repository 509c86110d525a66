#include "lib/base/text/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/text/collation_order.h"
#include "tools/collation_oracle/collation_corpus.h"

namespace {

using namespace std::string_literals;
using ks::text::CollateStringSort;
using ks::text::testing::CLiteral;
using ks::text::testing::kExpectedOrder;

// Every pair of the corpus compares as its places in the expected order say:
// equal within a run of '=' entries, else by position.
TEST(StringSort, OrdersTheCorpusAsWindowsDoes) {
    std::vector<size_t> group;
    for (const auto& entry : kExpectedOrder) {
        group.push_back(group.empty() ? 0 : group.back() + (entry.relation == '<' ? 1 : 0));
    }
    int failures = 0;
    for (size_t i = 0; i < std::size(kExpectedOrder) && failures < 20; ++i) {
        for (size_t j = 0; j < std::size(kExpectedOrder) && failures < 20; ++j) {
            int expected = group[i] < group[j] ? -1 : (group[i] > group[j] ? 1 : 0);
            std::string_view left = kExpectedOrder[i].text();
            std::string_view right = kExpectedOrder[j].text();
            int actual = CollateStringSort(left, right);
            if (actual != expected) {
                ++failures;
                ADD_FAILURE() << CLiteral(left) << " vs " << CLiteral(right) << ": got " << actual
                              << ", expected " << expected;
            }
        }
    }
}

// The expected order is the whole corpus: a corpus changed without
// regenerating the order file shows here.
TEST(StringSort, ExpectedOrderHoldsTheCorpus) {
    std::vector<std::string> corpus = ks::text::testing::CollationCorpus();
    std::vector<std::string> ordered;
    for (const auto& entry : kExpectedOrder) {
        ordered.emplace_back(entry.text());
    }
    std::sort(corpus.begin(), corpus.end());
    std::sort(ordered.begin(), ordered.end());
    EXPECT_EQ(corpus, ordered);
}

struct CollationCase {
    std::string left;
    std::string right;
    int expected;
};

TEST(StringSort, FollowsTheLevelsOfWindowsStringSort) {
    const CollationCase cases[] = {
        // Letters first, case only when all else is equal: lower before upper.
        {"a", "B", -1},
        {"A", "b", -1},
        {"a", "A", -1},
        {"abc", "ABC", -1},
        {"ABC", "abd", -1},
        // Symbols before digits before letters; '-' and '\'' are symbols.
        {"-", "0", -1},
        {"co-op", "coop", -1},
        {"can't", "cant", -1},
        {"9", "a", -1},
        {"10", "9", -1},
        {"~", "0", -1},
        // Accents weigh more than case, and the first accent decides.
        {"RESUME", "r\xe9sum\xe9", -1},
        {"r\xe9sum\xe9", "R\xe9sum\xe9", -1},
        {"cote", "cot\xe9", -1},
        {"cot\xe9", "c\xf4te", -1},
        {"c\xf4te", "c\xf4t\xe9", -1},
        {"resume", "r\xe9sum\xe9", -1},
        // Ligatures and the sharp s are the letters they stand for.
        {"Stra\xdf"
         "e",
         "Strasse", 0},
        {"\xe6", "ae", 0},
        {"\xc6", "AE", 0},
        {"\xc6", "Ae", 1},
        {"\x9c", "oe", 0},
        {"\xfe", "th", 0},
        {"\xdf", "st", -1},
        // The soft hyphen and NUL weigh nothing.
        {"co\xadop", "coop", 0},
        {"a\0b"s, "ab", 0},
        {"\xad", "", 0},
        // A prefix sorts first; blanks and control characters are symbols.
        {"", "\x01", -1},
        {"ab", "abc", -1},
        {"ab ", "ab", 1},
        {"a b", "ab", -1},
    };
    for (const CollationCase& c : cases) {
        EXPECT_EQ(CollateStringSort(c.left, c.right), c.expected)
            << CLiteral(c.left) << " vs " << CLiteral(c.right);
        EXPECT_EQ(CollateStringSort(c.right, c.left), -c.expected)
            << CLiteral(c.right) << " vs " << CLiteral(c.left);
    }
}

// CollateEqual answers as Collate does: for every text of up to one byte
// against every text of up to two (ligatures against the letters they stand
// for, bytes that weigh nothing, accents above 127), and for every pair of
// the corpus; bytewise too.
TEST(Collation, EqualityAgreesWithTheOrder) {
    std::vector<std::string> texts{""};
    for (int first = 0; first < 256; ++first) {
        texts.emplace_back(1, static_cast<char>(first));
    }
    const std::size_t short_texts = texts.size();
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            texts.push_back({static_cast<char>(first), static_cast<char>(second)});
        }
    }
    for (const auto collation : {ks::text::Collation::kStringSort, ks::text::Collation::kBinary}) {
        ks::text::SetCollation(collation);
        int failures = 0;
        auto check = [&failures](std::string_view left, std::string_view right) {
            if (ks::text::CollateEqual(left, right) != (ks::text::Collate(left, right) == 0) &&
                ++failures <= 20) {
                ADD_FAILURE() << CLiteral(left) << " vs " << CLiteral(right);
            }
        };
        // Bytewise, the short texts against each other are enough.
        const std::size_t others =
            collation == ks::text::Collation::kBinary ? short_texts : texts.size();
        for (std::size_t i = 0; i < short_texts; ++i) {
            for (std::size_t j = 0; j < others; ++j) {
                check(texts[i], texts[j]);
            }
        }
        for (const auto& left : kExpectedOrder) {
            for (const auto& right : kExpectedOrder) {
                check(left.text(), right.text());
            }
        }
        EXPECT_EQ(failures, 0);
    }
    ks::text::SetCollation(ks::text::Collation::kStringSort);
}

TEST(BinaryCollation, OrdersByUnsignedBytes) {
    const CollationCase cases[] = {
        {"a", "B", 1},   {"B", "a", -1},      {"\xe0", "b", 1},    {"ab", "abc", -1}, {"", "", 0},
        {"", "\0"s, -1}, {"a\0b"s, "ab", -1}, {"\xff", "\x7f", 1}, {"abc", "abc", 0},
    };
    for (const CollationCase& c : cases) {
        EXPECT_EQ(ks::text::CollateBinary(c.left, c.right), c.expected)
            << CLiteral(c.left) << " vs " << CLiteral(c.right);
    }
}

TEST(Collation, FollowsTheCollationSetForTheProcess) {
    EXPECT_EQ(ks::text::CurrentCollation(), ks::text::Collation::kStringSort);
    EXPECT_EQ(ks::text::Collate("a", "B"), -1);
    EXPECT_EQ(ks::text::Collate("\xe6", "ae"), 0);

    ks::text::SetCollation(ks::text::Collation::kBinary);
    EXPECT_EQ(ks::text::CurrentCollation(), ks::text::Collation::kBinary);
    EXPECT_EQ(ks::text::Collate("a", "B"), 1);
    EXPECT_EQ(ks::text::Collate("\xe6", "ae"), 1);

    ks::text::SetCollation(ks::text::Collation::kStringSort);
    EXPECT_EQ(ks::text::Collate("a", "B"), -1);
}

}  // namespace
