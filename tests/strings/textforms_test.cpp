#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/base/text/collation.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/strings/textforms.h"

namespace {

using namespace std::string_literals;
using ks::dbc::TextForms;

// Bytes the forms of the texts below are made of, and their neighbours:
// padding, a tab below the blank, letters of both cases, the soft hyphen,
// the ligature æ, the sharp s, the circumflex and the modifier letter that
// sorts as it.
const std::string kAlphabet = "\0 \tEASTaes^\x88\xAD\xE6\xDF"s;

// Every field of `width` bytes of the alphabet, in byte order.
std::vector<std::string> Fields(std::size_t width) {
    std::vector<std::string> fields{""};
    for (std::size_t i = 0; i < width; ++i) {
        std::vector<std::string> longer;
        for (const std::string& f : fields) {
            for (char c : kAlphabet) {
                longer.push_back(f + c);
            }
        }
        fields = std::move(longer);
    }
    std::sort(fields.begin(), fields.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    return fields;
}

struct Unsigned {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    }
};

const std::string kTexts[] = {"EA"s,   "E"s,   "ae"s,   "\xE6"s, "ss"s,     "^"s,   "\x88 "s,
                              "EA\0"s, "E A"s, "E\0A"s, ""s,     "ES\xAD"s, "aes"s, "EAST"s};

class Forms : public ::testing::TestWithParam<ks::text::Collation> {
  protected:
    void SetUp() override { ks::text::SetCollation(GetParam()); }
    void TearDown() override { ks::text::SetCollation(ks::text::Collation::kStringSort); }
};

TEST_P(Forms, AFieldIsAFormWhereTheComparisonFindsItsTextEqual) {
    const std::vector<std::string> fields = Fields(3);
    for (const std::string& text : kTexts) {
        const TextForms forms(text, 3);
        for (const std::string& field : fields) {
            SCOPED_TRACE(testing::PrintToString(text) + " " + testing::PrintToString(field));
            EXPECT_EQ(forms.Holds(field), DBCStrCmpS(field.data(), 3, text.data(),
                                                     static_cast<DBCLEN>(text.size())) == 0);
        }
    }
}

// Each form begins with one region, and no region with another.
TEST_P(Forms, EachFormBeginsWithOneRegion) {
    const std::vector<std::string> fields = Fields(3);
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const std::vector<std::string> regions = TextForms(text, 3).Regions();
        EXPECT_TRUE(std::is_sorted(regions.begin(), regions.end(), Unsigned()));
        for (std::size_t i = 1; i < regions.size(); ++i) {
            EXPECT_NE(regions[i].rfind(regions[i - 1], 0), 0u) << testing::PrintToString(regions);
        }
        const TextForms forms(text, 3);
        for (const std::string& field : fields) {
            if (!forms.Holds(field)) {
                continue;
            }
            const auto begins =
                std::count_if(regions.begin(), regions.end(),
                              [&](const std::string& r) { return field.rfind(r, 0) == 0; });
            EXPECT_EQ(begins, 1) << testing::PrintToString(field);
        }
    }
}

// A reader of a key that holds some of the fields starts on the least form
// and, from each field that is none, on the bound above it: it meets every
// form the key holds, and each bound lies above the field it left.
TEST_P(Forms, AReaderStartingOnTheBoundsMeetsEveryFormTheKeyHolds) {
    const std::vector<std::string> fields = Fields(3);
    std::mt19937 random(7);
    for (const std::string& text : kTexts) {
        const TextForms forms(text, 3);
        for (int round = 0; round < 8; ++round) {
            // Some of the forms, and some other fields.
            std::set<std::string, Unsigned> held;
            std::vector<std::string> expected;
            for (const std::string& field : fields) {
                const bool form = forms.Holds(field);
                if (random() % (form ? 2 : 4) == 0) {
                    held.insert(field);
                    if (form) {
                        expected.push_back(field);
                    }
                }
            }
            std::vector<std::string> met;
            std::string bound;
            bool more = forms.Lowest(bound);
            auto at = more ? held.lower_bound(bound) : held.end();
            std::size_t starts = 0;
            while (more && at != held.end()) {
                if (forms.Holds(*at)) {
                    met.push_back(*at);
                    ++at;
                    continue;
                }
                ++starts;
                more = forms.Next(*at, bound);
                if (more) {
                    ASSERT_TRUE(Unsigned()(*at, bound)) << testing::PrintToString(bound);
                    at = held.lower_bound(bound);
                }
            }
            SCOPED_TRACE(testing::PrintToString(text));
            EXPECT_EQ(met, expected);
            EXPECT_LE(starts, held.size());
        }
    }
}

TEST_P(Forms, NoFieldHoldsATextLongerThanItsFormsCanBe) {
    std::string bound;
    EXPECT_FALSE(TextForms("EAST", 3).Lowest(bound));
    EXPECT_FALSE(TextForms("EAST", 0).Lowest(bound));
    EXPECT_TRUE(TextForms("EAST   ", 4).Lowest(bound));
    EXPECT_EQ(bound, "EAST");
    EXPECT_FALSE(TextForms("EAST", 4).Next("\xAD\xAD\xAD\xAD", bound));
}

INSTANTIATE_TEST_SUITE_P(Collations, Forms,
                         ::testing::Values(ks::text::Collation::kStringSort,
                                           ks::text::Collation::kBinary));

TEST(FormsOfLigatures, ATwoLetterTextFitsAFieldOfOneByteAsItsLigature) {
    std::string bound;
    const TextForms forms("ae", 1);
    ASSERT_TRUE(forms.Lowest(bound));
    EXPECT_TRUE(forms.Holds("\xE6"));
    EXPECT_FALSE(forms.Holds("a"));
}

}  // namespace
