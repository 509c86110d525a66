// Writing every byte through calls that take fewer: short writes go on
// where they stopped, a failing write ends with false.
#include "lib/base/platform/writeall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WriteEveryByte, ShortWritesGoOnAndAFailureEndsTheWriting) {
    struct Case {
        std::vector<long> takes;  // what each call takes at most; negative fails
        bool ok;
        std::string written;
    };
    const std::string data = "0123456789";
    const Case cases[] = {
        {{100}, true, data},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true, data},
        {{3, 0, 4, 2, 1}, true, data},
        {{4, -1}, false, "0123"},
        {{-1}, false, ""},
    };
    for (const Case& c : cases) {
        std::string written;
        std::size_t call = 0;
        const bool ok = ks::os::WriteEveryByte(
            data.data(), data.size(), [&](const char* next, std::size_t left) -> long {
                const long take = call < c.takes.size() ? c.takes[call++] : -1;
                if (take < 0) {
                    return -1;
                }
                const auto count = std::min(static_cast<std::size_t>(take), left);
                written.append(next, count);
                return static_cast<long>(count);
            });
        EXPECT_EQ(ok, c.ok) << c.written;
        EXPECT_EQ(written, c.written);
    }
    EXPECT_TRUE(ks::os::WriteEveryByte(data.data(), 0, [](const char*, std::size_t) {
        return -1L;
    })) << "nothing to write calls nothing";
}

}  // namespace
