// The program's text on its way to a driver: OEM to ANSI on Windows,
// unchanged on Linux.
#include <gtest/gtest.h>

#include <string>

#include "runtime/esql/execute/hosttext.h"

namespace {

TEST(HostText, TakesOemLettersToTheAnsiCodePageOnWindowsOnly) {
    // "Mädchen" with the OEM ä (0x84), and a line graphic (0xC4) that the
    // ANSI code page lacks.
    std::string text = "SELECT 'M\x84" "dchen \xC4'";
    ks::esql::OemTextIn(text);
#ifdef _WIN32
    EXPECT_EQ(text, "SELECT 'M\xE4" "dchen \xC4'");
#else
    EXPECT_EQ(text, "SELECT 'M\x84" "dchen \xC4'");
#endif
}

}  // namespace
