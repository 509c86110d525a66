// Paths read lexically: absolute names, a path below a directory and two
// names of one file, by the rules of both platforms on either.
#include "lib/base/platform/files/filepath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ks::os::kPosixPaths;
using ks::os::kWindowsPaths;
using ks::os::PathRules;

// Tells the rule sets apart by address, which works because the tables below hold references to
// the two objects and not copies.
const char* RulesName(const PathRules& rules) {
    return &rules == &kWindowsPaths ? "Windows" : "POSIX";
}

TEST(FilePath, TheLocalRulesAreThoseOfThisPlatform) {
#ifdef _WIN32
    EXPECT_EQ(&ks::os::LocalPathRules(), &kWindowsPaths);
#else
    EXPECT_EQ(&ks::os::LocalPathRules(), &kPosixPaths);
#endif
}

// Under POSIX rules only a leading slash makes a path absolute. Under Windows rules a leading
// separator of either kind does, and so does a letter with a colon, with or without a separator
// after it: "C:data" counts, while "1:\data" does not because a digit names no drive.
TEST(FilePath, AbsoluteNamesStartAtARootOrADrive) {
    struct Case {
        const char* path;
        bool posix, windows;
    } cases[] = {
        {"/data", true, true},          {"\\data", false, true},     {"C:\\data", false, true},
        {"c:/data", false, true},       {"C:data", false, true},     {"\\\\srv\\share", false, true},
        {"//srv/share", true, true},    {"data/f.dat", false, false}, {"..\\f.dat", false, false},
        {"1:\\data", false, false},     {"", false, false},          {":", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ks::os::IsAbsolutePath(c.path, kPosixPaths), c.posix);
        EXPECT_EQ(ks::os::IsAbsolutePath(c.path, kWindowsPaths), c.windows);
    }
}

// The expected values follow from comparing whole parts once empty and "." parts are dropped and
// ".." is resolved. "/cat/sub/../f.dat" becomes "/cat/f.dat" and gives "f.dat", while
// "/catalog/f.dat" is refused because "catalog" is not the part "cat".
TEST(FilePath, APathBelowADirectoryComesBackRelativeToIt) {
    struct Case {
        const PathRules& rules;
        const char* directory;
        const char* path;
        // Is nullopt when the path is not below the directory, and the directory itself is not
        // below itself. Under Windows rules the match ignores case, but the result keeps the
        // path's own letters and uses backslashes: "c:/CAT/Sub/f.dat" below "C:\cat" gives
        // "Sub\f.dat".
        std::optional<std::string> below;
    } cases[] = {
        {kPosixPaths, "/cat", "/cat/f.dat", "f.dat"},
        {kPosixPaths, "/cat/", "/cat//sub/./f.dat", "sub/f.dat"},
        {kPosixPaths, "/cat//", "/cat/f.dat/", "f.dat"},
        {kPosixPaths, "/cat", "/cat", std::nullopt},
        {kPosixPaths, "/cat", "/cat/", std::nullopt},
        {kPosixPaths, "/cat", "/catalog/f.dat", std::nullopt},
        {kPosixPaths, "/cat", "/CAT/f.dat", std::nullopt},
        {kPosixPaths, "/cat", "/cat/../f.dat", std::nullopt},
        {kPosixPaths, "/cat", "/cat/sub/../f.dat", "f.dat"},
        {kPosixPaths, "/cat", "/cat/../cat/f.dat", "f.dat"},
        {kPosixPaths, "/", "/f.dat", "f.dat"},
        {kPosixPaths, "/", "/../../f.dat", "f.dat"},
        {kPosixPaths, "/cat", "cat/f.dat", std::nullopt},
        {kPosixPaths, "cat", "cat/f.dat", "f.dat"},
        {kPosixPaths, "..", "../f.dat", "f.dat"},
        {kPosixPaths, "..", "../..", std::nullopt},
        {kPosixPaths, "..", "../../f.dat", std::nullopt},
        {kPosixPaths, "/cat", "/cat\\f.dat", std::nullopt},  // one name on POSIX
        {kPosixPaths, "/cat", "/cat/a\\b", "a\\b"},
        {kWindowsPaths, "C:\\cat", "C:\\cat\\f.dat", "f.dat"},
        {kWindowsPaths, "C:\\cat", "c:/CAT/Sub/f.dat", "Sub\\f.dat"},
        {kWindowsPaths, "c:/cat/", "C:\\cat\\\\f.dat", "f.dat"},
        {kWindowsPaths, "C:\\cat", "C:\\cat\\", std::nullopt},
        {kWindowsPaths, "C:\\cat", "D:\\cat\\f.dat", std::nullopt},
        {kWindowsPaths, "C:\\cat", "C:cat\\f.dat", std::nullopt},
        {kWindowsPaths, "C:\\cat", "\\cat\\f.dat", std::nullopt},
        {kWindowsPaths, "C:\\cat", "C:\\cat\\..\\f.dat", std::nullopt},
        {kWindowsPaths, "C:\\cat", "C:\\catalog\\f.dat", std::nullopt},
        {kWindowsPaths, "C:\\", "C:\\..\\f.dat", "f.dat"},
        {kWindowsPaths, "Z:\\tmp\\kscat", "Z:\\tmp\\kscat/SYSTABLE.dat", "SYSTABLE.dat"},
        {kWindowsPaths, "\\\\srv\\share", "\\\\SRV\\Share\\f.dat", "f.dat"},
        {kWindowsPaths, "\\\\srv\\share", "//srv/share/d/f.dat", "d\\f.dat"},
        {kWindowsPaths, "\\\\srv\\share", "\\\\srv\\share\\..\\..\\o\\f.dat", "o\\f.dat"},
        {kWindowsPaths, "\\\\srv\\share", "\\srv\\share\\f.dat", std::nullopt},
        {kWindowsPaths, "cat", "CAT\\f.dat", "f.dat"},
    };
    // The cases with ".." pin down where climbing ends. It stops at a root, so "/../../f.dat" is
    // "/f.dat", and the root of a network path is server and share together. A relative path has
    // no root to stop at, so "../../f.dat" lies outside "..".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(RulesName(c.rules)) + ": " + c.directory + " | " + c.path);
        EXPECT_EQ(ks::os::PathBelow(c.directory, c.path, c.rules), c.below);
    }
}

// Pairs such as "/a/bc" and "/ab/c" have the same letters cut into parts at different places, so a
// key that merely ran the parts together would take them for one file. "C:a" and "C:\a" differ
// because only the second starts at the root of the drive.
TEST(FilePath, TwoNamesOfOneFile) {
    struct Case {
        const PathRules& rules;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {kPosixPaths, "/cat/f.dat", "/cat//./f.dat", true},
        {kPosixPaths, "/cat/f.dat", "/cat/F.dat", false},
        {kPosixPaths, "/cat/f.dat", "/cat\\f.dat", false},
        {kPosixPaths, "/cat/f.dat", "cat/f.dat", false},
        {kPosixPaths, "/cat", "/cat/", true},
        {kWindowsPaths, "Z:\\tmp\\cat\\SYSTABLE.dat", "z:/tmp/cat/systable.DAT", true},
        {kWindowsPaths, "Z:\\tmp\\cat\\f.dat", "Z:tmp\\cat\\f.dat", false},
        {kWindowsPaths, "Z:\\tmp\\cat\\f.dat", "Z:\\tmp\\cat\\f.dat\\x", false},
        {kWindowsPaths, "\\\\srv\\share\\f", "\\srv\\share\\f", false},
        {kPosixPaths, "/cat/x/../f.dat", "/cat/f.dat", true},
        {kPosixPaths, "/a/bc", "/ab/c", false},
        {kPosixPaths, "/a1:b", "/a/1:b", false},
        {kPosixPaths, "a/b", "/a/b", false},
        {kWindowsPaths, "C:a", "C:\\a", false},
        {kWindowsPaths, "c:\\A\\..\\B", "C:/b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(RulesName(c.rules)) + ": " + c.a + " | " + c.b);
        EXPECT_EQ(ks::os::SamePath(c.a, c.b, c.rules), c.same);
        // The answer must not depend on which name comes first.
        EXPECT_EQ(ks::os::SamePath(c.b, c.a, c.rules), c.same);
        // The key made once answers as the comparison does.
        EXPECT_EQ(ks::os::PathKey(c.a, c.rules) == ks::os::PathKey(c.b, c.rules), c.same);
    }
}

}  // namespace
