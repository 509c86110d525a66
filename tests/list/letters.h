// Elements that are the characters of a static string, so that a list or a
// table reads as text.
#pragma once

namespace ks::test {

inline constexpr char kLetters[] = "ABCDEFGHXYZ";

// The element for letter `c`; null for a letter not in kLetters.
inline void* Letter(char c) {
    for (const char* p = kLetters; *p != '\0'; ++p) {
        if (*p == c) {
            return const_cast<char*>(p);
        }
    }
    return nullptr;
}

// The letter of an element, '-' for null.
inline char Name(const void* element) {
    return element != nullptr ? *static_cast<const char*>(element) : '-';
}

}  // namespace ks::test
