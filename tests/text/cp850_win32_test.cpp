// Our code page 850 table against the system's conversions through Unicode
// without best fit, for every byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "lib/base/text/cp850.h"

namespace {

// Takes one byte through a single UTF-16 unit into the other code page; none when either step
// finds no exact counterpart.
std::optional<unsigned char> System(UINT to_page, UINT from_page, unsigned char from) {
    const char in = static_cast<char>(from);
    wchar_t unit = 0;
    if (MultiByteToWideChar(from_page, MB_ERR_INVALID_CHARS, &in, 1, &unit, 1) != 1) {
        return std::nullopt;
    }
    char out = 0;
    BOOL substituted = FALSE;
    // The returned count is 1 even when the default character was written, so `substituted` has to
    // be checked too. Without WC_NO_BEST_FIT_CHARS a similar character could be stored and pass as
    // a counterpart.
    if (WideCharToMultiByte(to_page, WC_NO_BEST_FIT_CHARS, &unit, 1, &out, 1, nullptr,
                            &substituted) != 1 ||
        substituted) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(out);
}

TEST(Cp850AgainstSystem, EveryByteBothWays) {
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_EQ(ks::text::OemToAnsiByte(b), System(1252, 850, b)) << std::hex << byte;
        EXPECT_EQ(ks::text::AnsiToOemByte(b), System(850, 1252, b)) << std::hex << byte;
    }
}

}  // namespace
