#pragma once
// Which sanitizers this build runs under: GCC names them in macros of its
// own, clang answers feature tests. A macro where the preprocessor must know
// (an include), a constant everywhere else.
#if defined(__has_feature)
#define JORL_HAS_FEATURE(feature) __has_feature(feature)
#else
#define JORL_HAS_FEATURE(feature) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || JORL_HAS_FEATURE(address_sanitizer)
#define JORL_ADDRESS_SANITIZER 1
#else
#define JORL_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__) || JORL_HAS_FEATURE(thread_sanitizer)
#define JORL_THREAD_SANITIZER 1
#else
#define JORL_THREAD_SANITIZER 0
#endif

#if JORL_HAS_FEATURE(memory_sanitizer)
#define JORL_MEMORY_SANITIZER 1
#else
#define JORL_MEMORY_SANITIZER 0
#endif

namespace Jorl::Platform {

// The address sanitizer's shadow alone takes terabytes of address space.
inline constexpr bool kAddressSanitizer = JORL_ADDRESS_SANITIZER;
// A sanitizer's allocator stands in for the C library's heap (and holds
// what is freed in quarantine).
inline constexpr bool kSanitizedBuild = JORL_ADDRESS_SANITIZER || JORL_THREAD_SANITIZER || JORL_MEMORY_SANITIZER;

} // namespace Jorl::Platform
