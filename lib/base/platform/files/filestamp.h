// What a file's status says about its contents, to tell a file changed by
// any process (or replaced under its name) from the one seen before.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ks::os {

struct FileStamp {
    std::int64_t size = 0;
    std::int64_t mtime = 0;  // last change of the contents, ns since 1970-01-01 UTC
    std::int64_t ctime = 0;  // last change of the status (POSIX) or creation (Windows), ns
    std::uint64_t device = 0;
    std::uint64_t file = 0;  // the file's number on its device, 0 where unknown
    bool operator==(const FileStamp&) const = default;
};

// The status of the regular file `path`; false when there is none.
bool StampFile(const std::string& path, FileStamp& stamp);

// The time now, in the stamps' unit and epoch.
inline std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Whether `stamp`, read after the clock showed `before`, tells every later
// change of its file. File times advance by the ticks of a clock (up to
// 10 ms), or by whole seconds on some file systems, so a change made later
// within the tick of the file's last change could leave the status as it
// was: the status is trusted once that change lies a margin behind the
// clock (50 ms, or two seconds where the file system keeps whole seconds).
inline bool SettledStamp(const FileStamp& stamp, std::int64_t before) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    constexpr std::int64_t kTickMargin = 50'000'000;
    constexpr std::int64_t kWholeSecondsMargin = 2 * kSecond;
    const std::int64_t margin = stamp.mtime % kSecond == 0 ? kWholeSecondsMargin : kTickMargin;
    return stamp.mtime < before - margin;
}

}  // namespace ks::os
