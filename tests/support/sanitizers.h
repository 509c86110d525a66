// Which sanitizer the test program is built with, for the few tests that do
// on purpose what a sanitizer reports or bound their time by it.
#pragma once

namespace ks::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
inline constexpr bool kThreadSanitizer = false;
#endif

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace ks::test

// Skips a test that releases a mutex from a thread that does not own it:
// ThreadSanitizer reports every such release, even the refused ones that the
// test expects.
#define KS_SKIP_NON_OWNER_RELEASE_UNDER_TSAN()                                  \
    do {                                                                        \
        if (ks::test::kThreadSanitizer) {                                       \
            GTEST_SKIP() << "ThreadSanitizer reports a release by a non-owner"; \
        }                                                                       \
    } while (false)
