// Expected texts kept in tests/cobolgen/golden as <source>/<name>.expected.
// A text that differs is written into the test run's TMPDIR
// (<source>_<name>.actual) for review.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/scratch_files.h"

namespace ks::test::cobolgen {

inline std::string GoldenPath(const std::string& name) {
    return std::string(KS_COBOLGEN_GOLDEN_DIR) + "/" + name + ".expected";
}

inline void ExpectGolden(const std::string& actual, const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string scratch_dir = tmp != nullptr ? tmp : "/tmp";
    const std::string expected = ReadFileBytes(GoldenPath(name));
    EXPECT_FALSE(expected.empty()) << "no golden text " << GoldenPath(name);
    if (actual != expected) {
        std::string flat = name;
        for (char& c : flat) {
            c = c == '/' ? '_' : c;
        }
        WriteFileBytes(scratch_dir + "/" + flat + ".actual", actual);
        ADD_FAILURE() << name << " differs; the text written is in " << scratch_dir << "/" << flat
                      << ".actual";
    }
}

}  // namespace ks::test::cobolgen
