// Which sanitizer the build runs under, asked one way of both compilers: GCC
// says so by a macro, clang by a feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KEST_UNDER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define KEST_UNDER_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(KEST_UNDER_ASAN)
#define KEST_UNDER_ASAN 1
#endif
#if __has_feature(thread_sanitizer) && !defined(KEST_UNDER_TSAN)
#define KEST_UNDER_TSAN 1
#endif
#endif
