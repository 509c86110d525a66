// The image of a text field under the text order (DBCStrSortS): bytes that
// two fields share exactly when their texts are equal, so that a set of
// byte images tells equal texts apart as the order does. Most fields are
// their own image; a field spelt in another form of its text (padded with
// NULs, a ligature for its letters, a byte that weighs nothing) has the
// image of the form spelt in single letters and padded with blanks.
#pragma once

#include <string>
#include <string_view>

namespace ks::dbc {

// Whether `field` is its own image under the current collation.
bool IsOwnTextImage(std::string_view field);

// Appends the image of `field` to `image` and answers true, `field.size()`
// bytes, where one field of its width holds it; else appends nothing and
// answers false (its letters spelt singly take more room, or it ends in a
// blank unit behind a byte that weighs nothing).
bool AppendTextImage(std::string_view field, std::string& image);

// Appends the sort units of `field`, four bytes each: one string for every
// text equal to it, of any width. Only for a field AppendTextImage does
// not take.
void AppendTextUnits(std::string_view field, std::string& image);

}  // namespace ks::dbc
