/*
 * Checks setting, reading and removing environment variables, and the scope object that puts an
 * earlier value back. The tests work on one shared variable name, so those that set it remove it
 * again at the end and leave nothing for the next. An absent variable reads as nullopt and an
 * empty one as "", and the tests keep the two apart.
 */
#include "lib/base/platform/process/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ks::os::GetEnv;
using ks::os::ScopedEnv;
using ks::os::SetEnv;
using ks::os::UnsetEnv;

constexpr const char* kName = "KS_ENVIRONMENT_TEST";

TEST(Environment, ValuesRoundTripAndEmptyIsNotUnset) {
    UnsetEnv(kName);
    // A long value makes the reader grow its buffer.
    std::vector<std::string> values = {"value", "", "a = b; c", std::string(5000, 'x'), "last"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value.substr(0, 20));
        ASSERT_TRUE(SetEnv(kName, value));
        std::optional<std::string> read = GetEnv(kName);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, value);
    }
    EXPECT_TRUE(UnsetEnv(kName));
    EXPECT_FALSE(GetEnv(kName).has_value());
    EXPECT_TRUE(UnsetEnv(kName)) << "removing an unset variable is not an error";
}

TEST(Environment, RefusesNamesTheSystemCannotHold) {
    // The third name needs its explicit length of 3: built from the literal alone, the string
    // would stop at the zero byte and be plain "A".
    for (std::string name : {std::string(), std::string("A=B"), std::string("A\0B", 3)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SetEnv(name, "x"));
        EXPECT_FALSE(GetEnv(name).has_value());
        EXPECT_FALSE(UnsetEnv(name));
    }
    EXPECT_FALSE(SetEnv(kName, std::string("a\0b", 3)));
}

TEST(Environment, ScopedEnvRestoresWhatWasThere) {
    struct Case {
        std::optional<std::string> before;
        std::optional<std::string> inside;
    };
    std::vector<Case> cases = {
        {"old", "new"}, {std::nullopt, "new"}, {"old", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.value_or("(unset)") + " -> " + c.inside.value_or("(unset)"));
        if (c.before) {
            ASSERT_TRUE(SetEnv(kName, *c.before));
        } else {
            UnsetEnv(kName);
        }
        {
            // A nullopt here must hide the variable: in the third case "old" is gone inside the
            // block and back after it.
            ScopedEnv scoped(kName, c.inside);
            EXPECT_EQ(GetEnv(kName), c.inside);
        }
        EXPECT_EQ(GetEnv(kName), c.before);
    }
    UnsetEnv(kName);
}

}  // namespace
