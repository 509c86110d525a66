// Whether the build runs under a sanitizer that watches memory: heaps then
// keep nothing for reuse, so that a use after a heap's destruction stays
// visible to it.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KS_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KS_HEAP_SANITIZED 1
#endif
#endif

namespace ks::heap {

#if defined(KS_HEAP_SANITIZED)
inline constexpr bool kKeepsForReuse = false;
#else
inline constexpr bool kKeepsForReuse = true;
#endif

}  // namespace ks::heap
