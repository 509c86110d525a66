// Our code page 850 table against the C library's iconv, for every byte.
#include <iconv.h>

#include <gtest/gtest.h>

#include <optional>

#include "lib/base/text/cp850.h"

namespace {

// The byte `from` of code page `from_code` in `to_code`, none when iconv
// finds no exact counterpart.
std::optional<unsigned char> Iconv(const char* to_code, const char* from_code, unsigned char from) {
    iconv_t converter = iconv_open(to_code, from_code);
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << from_code << " to " << to_code;
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    char in[1] = {static_cast<char>(from)};
    char out[8] = {};
    char* in_next = in;
    char* out_next = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    const std::size_t rc = iconv(converter, &in_next, &in_left, &out_next, &out_left);
    iconv_close(converter);
    if (rc != 0 || in_left != 0 || out_next - out != 1) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(out[0]);
}

TEST(Cp850AgainstIconv, EveryByteBothWays) {
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_EQ(ks::text::OemToAnsiByte(b), Iconv("CP1252", "CP850", b)) << std::hex << byte;
        // glibc's cp1252 has no character at its five unassigned bytes;
        // Windows reads them as the controls of their value, which code page
        // 850 lacks as well.
        EXPECT_EQ(ks::text::AnsiToOemByte(b), Iconv("CP850", "CP1252", b)) << std::hex << byte;
    }
}

}  // namespace
