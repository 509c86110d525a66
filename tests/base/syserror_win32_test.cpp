/*
 * Checks that a Win32 error code becomes one line of text without trailing blanks.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "lib/base/platform/syserror.h"

namespace {

TEST(SystemErrorWin32, TextOfASystemErrorIsOneLine) {
    std::string text = ks::os::SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "error 2") << "the system has a text for this one";
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ');
    // A code without a system text falls back to its decimal number.
    EXPECT_EQ(ks::os::SystemErrorText(0x3FFFFFF0), "error 1073741808");
}

}  // namespace
