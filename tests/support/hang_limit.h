// How long a test waits for what should come before it calls it a hang.
#pragma once

namespace pw_test {

#if defined(__SANITIZE_ADDRESS__)
#define PW_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PW_TEST_SANITIZED 1
#endif
#endif

/// Sanitised builds run many times slower than the program a user gets, and a machine busy
/// with other work slows them further: a wait that is only a guard against a hang waits that
/// much longer there.
#ifdef PW_TEST_SANITIZED
inline constexpr long long kHangScale = 10;
#else
inline constexpr long long kHangScale = 1;
#endif

/// The milliseconds a guard against a hang waits, for a wait of `milliseconds` in the program
/// a user gets.
constexpr long long hangLimitMs(long long milliseconds) { return milliseconds * kHangScale; }

} // namespace pw_test
