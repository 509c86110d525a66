// The pattern matching behind SQL LIKE.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::dbc {

// True when `expression` matches `pattern`: "%" matches any run of
// characters, "_" exactly one, and `escape` makes the pattern character after
// it literal (a pattern that ends in the escape matches nothing). White space
// at the end of the expression need not be matched. With `fold_case` letters
// compare by their upper case (cp1252), else characters compare exactly.
//
// Runs in time proportional to the product of the lengths at most, without
// allocating: each segment between two "%" is placed at its leftmost possible
// position, and only the last segment is tried at more than one end.
bool LikeMatches(std::string_view expression, std::string_view pattern, std::optional<char> escape,
                 bool fold_case);

// The characters every expression that `pattern` matches begins with: the
// pattern up to its first "%" or "_", escaped characters taken as they
// stand; empty when the pattern matches nothing (it ends in the escape).
std::string LikeLiteralPrefix(std::string_view pattern, std::optional<char> escape);

// Every character that the pattern character `c` matches, in byte order.
std::string LikeCharacterVariants(char c, bool fold_case);

}  // namespace ks::dbc
