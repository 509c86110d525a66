// Checks of a window against what a person has reviewed: its tree dump
// against a golden text and its image against a reference image, both kept
// in tests/<area>/references/ and renewed by scripts/renew-window-references
// (which runs the tests with KS_RENEW_WINDOW_REFERENCES=1: each check then
// writes what it sees in place of the reference and passes). Every image is
// also kept as a test artefact, window-shots/<area>-<name>.png in the test
// program's temporary directory, where a person looking into a failure finds
// it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/support/windows/image.h"

namespace ks::test {

::testing::AssertionResult MatchesGolden(const std::string& dump, std::string_view area,
                                         std::string_view name);
::testing::AssertionResult MatchesReference(const Image& image, std::string_view area,
                                            std::string_view name, Tolerance tolerance = {});

// The window's image against the reference. On a busy machine what a
// window drew may reach the display after two captures in a row agreed, so
// a capture that differs is taken again until one matches or `bound`
// passes; the failure names the last capture's difference.
::testing::AssertionResult WindowMatchesReference(
    HWND window, std::string_view area, std::string_view name, Tolerance tolerance = {},
    std::chrono::milliseconds bound = std::chrono::seconds(5));

// The window's image kept as an artefact only, for a window whose text
// differs from run to run (a temporary path in it): a person looks at it.
// Fails when nothing is drawn.
::testing::AssertionResult KeepShot(HWND window, std::string_view area, std::string_view name);

// The three checks of a shown window, from the driver thread: tree dump,
// image, and no clipped text.
void ExpectWindowMatches(HWND window, std::string_view area, std::string_view name,
                         Tolerance tolerance = {});

}  // namespace ks::test
