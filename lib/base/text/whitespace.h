// White space as the library means it: tab, line feed, vertical tab, form
// feed, carriage return and blank, in every locale.
#pragma once

namespace ks::text {

constexpr bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace ks::text
