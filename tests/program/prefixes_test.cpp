// The message prefixes that the program was declared with.
#include <gtest/gtest.h>

#include "lib/dbc/messages/msgprefixes.h"

namespace {

TEST(Program, CarriesItsMessagePrefixes) {
    const ks::dbc::MessagePrefixes& prefixes = ks::dbc::kMessagePrefixes;
    EXPECT_STREQ(prefixes.prefix1, "[KESTRUM]");
    EXPECT_STREQ(prefixes.prefix2, "[Program]");
    EXPECT_EQ(prefixes.prefix3, nullptr);
    EXPECT_STREQ(prefixes.out_of_memory, "[KESTRUM][Program]Not enough memory");
}

}  // namespace
