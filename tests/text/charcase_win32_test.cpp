// Our case tables against the system's CharUpperA and CharLowerA, in the
// single-character and the buffer forms, for every byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "lib/base/text/charcase.h"

namespace {

char SystemSingle(LPSTR (*map)(LPSTR), unsigned char byte) {
    // A pointer value below 0x10000 is one character to map.
    return static_cast<char>(
        reinterpret_cast<ULONG_PTR>(map(reinterpret_cast<LPSTR>(ULONG_PTR{byte}))));
}

class CharCaseAgainstSystem : public testing::Test {
  protected:
    void SetUp() override {
        // The system maps by the ANSI code page of the user's locale.
        ASSERT_EQ(GetACP(), 1252u) << "run under a locale whose ANSI code page is 1252";
    }
};

TEST_F(CharCaseAgainstSystem, MapsEverySingleCharacterAlike) {
    for (int byte = 1; byte < 256; ++byte) {
        char original = static_cast<char>(byte);
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_EQ(ks::text::ToUpper(original), SystemSingle(CharUpperA, code)) << std::hex << byte;
        EXPECT_EQ(ks::text::ToLower(original), SystemSingle(CharLowerA, code)) << std::hex << byte;
    }
}

TEST_F(CharCaseAgainstSystem, MapsEveryByteOfABufferAlike) {
    char all[256];
    for (int byte = 0; byte < 256; ++byte) {
        all[byte] = static_cast<char>(byte);
    }
    struct Mapping {
        void (*ours)(char*, size_t);
        DWORD(WINAPI* system)(LPSTR, DWORD);
    };
    const Mapping mappings[] = {{ks::text::ToUpper, CharUpperBuffA},
                                {ks::text::ToLower, CharLowerBuffA}};
    for (const auto& [ours, system] : mappings) {
        char expected[256];
        char actual[256];
        std::copy(std::begin(all), std::end(all), expected);
        std::copy(std::begin(all), std::end(all), actual);
        ASSERT_EQ(system(expected, 256), 256u);
        ours(actual, 256);
        for (int byte = 0; byte < 256; ++byte) {
            EXPECT_EQ(actual[byte], expected[byte]) << std::hex << byte;
        }
    }
}

}  // namespace
