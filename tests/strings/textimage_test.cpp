// Images of text fields: two fields of a width have equal images exactly
// where the text order finds their texts equal, and a field that says it is
// its own image is. Every field of three bytes drawn from bytes with other
// forms (NUL, the soft hyphen, the sharp s, ligatures, two bytes of one
// sort unit, case) against every other, in both collations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/text/collation.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/strings/textimage.h"

namespace {

using namespace std::string_literals;

// The image a set of rows keeps: the field's own or made one, else its
// sort units behind a mark no image of the width has.
std::string ImageOf(const std::string& field) {
    std::string image;
    if (ks::dbc::AppendTextImage(field, image)) {
        EXPECT_EQ(image.size(), field.size());
        return image;
    }
    image.assign(field.size() + 1, '\xFF');
    ks::dbc::AppendTextUnits(field, image);
    return image;
}

std::vector<std::string> Fields() {
    const std::string bytes =
        "\0 s\xDF"
        "S\xAD"
        "ae\xE6^\x88"s;
    std::vector<std::string> fields;
    for (char a : bytes) {
        for (char b : bytes) {
            for (char c : bytes) {
                fields.push_back({a, b, c});
            }
        }
    }
    return fields;
}

TEST(TextImage, EqualExactlyWhereTheOrderFindsTextsEqual) {
    const std::vector<std::string> fields = Fields();
    for (const auto collation : {ks::text::Collation::kStringSort, ks::text::Collation::kBinary}) {
        ks::text::SetCollation(collation);
        std::vector<std::string> images;
        for (const std::string& field : fields) {
            images.push_back(ImageOf(field));
            if (ks::dbc::IsOwnTextImage(field)) {
                EXPECT_EQ(images.back(), field) << testing::PrintToString(field);
            }
        }
        int faults = 0;
        for (std::size_t i = 0; i < fields.size() && faults < 5; ++i) {
            for (std::size_t j = 0; j < fields.size(); ++j) {
                const bool equal = DBCStrSortS(fields[i].data(), 3, fields[j].data(), 3) == 0;
                if ((images[i] == images[j]) != equal && ++faults < 5) {
                    ADD_FAILURE() << testing::PrintToString(fields[i]) << " "
                                  << testing::PrintToString(fields[j]) << " equal " << equal;
                }
            }
        }
    }
    ks::text::SetCollation(ks::text::Collation::kStringSort);
}

TEST(TextImage, FieldsOfSingleLettersPaddedWithBlanksAreTheirOwn) {
    EXPECT_TRUE(ks::dbc::IsOwnTextImage("EAST    "));
    EXPECT_TRUE(ks::dbc::IsOwnTextImage("        "));
    EXPECT_FALSE(ks::dbc::IsOwnTextImage("EAST\0   "s));
    EXPECT_FALSE(
        ks::dbc::IsOwnTextImage("Stra\xDF"
                                "e  "));
    std::string image;
    ASSERT_TRUE(
        ks::dbc::AppendTextImage("Stra\xDF"
                                 "e  ",
                                 image));
    EXPECT_EQ(image, "Strasse ");
    image.clear();
    ASSERT_TRUE(ks::dbc::AppendTextImage("A\0B\0  "s, image));
    EXPECT_EQ(image, "A\0B   "s);
    image.clear();
    EXPECT_FALSE(ks::dbc::AppendTextImage("\xDF\xDF", image));
    EXPECT_EQ(image, "");
}

}  // namespace
