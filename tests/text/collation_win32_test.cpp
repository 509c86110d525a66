// Our string sort against the system's own, CompareStringA with
// SORT_STRINGSORT, under Wine or Windows. English (US) is named instead of
// the user's default locale so that the test does not depend on the locale
// of the machine that runs it.
//
// Wine's answers are consistent here: they agree with a bytewise comparison
// of its own sort keys, so they form a total order and no pair needs to be
// left out.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/text/collation.h"
#include "tools/collation_oracle/collation_corpus.h"

namespace {

using namespace std::string_literals;
using ks::text::testing::ByteSource;
using ks::text::testing::CLiteral;

constexpr LCID kEnglishUs = 0x0409;

int SystemCompare(const std::string& left, const std::string& right) {
    return CompareStringA(kEnglishUs, SORT_STRINGSORT, left.data(), static_cast<int>(left.size()),
                          right.data(), static_cast<int>(right.size())) -
           CSTR_EQUAL;
}

// Compares every pair, reporting the first few differences.
void ExpectSameOrder(const std::vector<std::string>& lefts,
                     const std::vector<std::string>& rights) {
    int failures = 0;
    for (size_t i = 0; i < lefts.size() && failures < 20; ++i) {
        int system = SystemCompare(lefts[i], rights[i]);
        int ours = ks::text::CollateStringSort(lefts[i], rights[i]);
        if (system != ours) {
            ++failures;
            ADD_FAILURE() << CLiteral(lefts[i]) << " vs " << CLiteral(rights[i]) << ": system "
                          << system << ", ours " << ours;
        }
    }
}

TEST(StringSortAgainstSystem, AgreesOnEveryPairOfTheCorpus) {
    std::vector<std::string> corpus = ks::text::testing::CollationCorpus();
    std::vector<std::string> lefts, rights;
    for (const std::string& left : corpus) {
        for (const std::string& right : corpus) {
            lefts.push_back(left);
            rights.push_back(right);
        }
    }
    ExpectSameOrder(lefts, rights);
}

TEST(StringSortAgainstSystem, AgreesOnRandomStringsOverAllBytes) {
    ByteSource random(20240);
    std::vector<std::string> lefts, rights;
    for (int i = 0; i < 100000; ++i) {
        lefts.push_back(random.String(0, 8));
        rights.push_back(random.String(0, 8));
    }
    ExpectSameOrder(lefts, rights);
}

// Strings over letters that share their primary weight (accents, case,
// ligatures, ignored bytes) often tie on the letters and are decided by
// accents or case.
TEST(StringSortAgainstSystem, AgreesWhereAccentsAndCaseDecide) {
    const std::string alphabet =
        "aA\xe0\xc0\xe1\xe4\xc4\xe5"
        "eE\xe9\xc9\xe6\xc6sS\xdf\x9a\x8aoO\xf6\xd6\x9c\x8ctT\xfe\xde"
        "yY\xff\x9f\xfd\xad-'"s;
    ByteSource random(1252);
    std::vector<std::string> lefts, rights;
    for (int i = 0; i < 100000; ++i) {
        lefts.push_back(random.String(0, 6, alphabet));
        rights.push_back(random.String(0, 6, alphabet));
    }
    ExpectSameOrder(lefts, rights);
}

}  // namespace
