// How long a test waits for what should come before it calls it a hang.
#pragma once

#include "support/sanitized.h"

namespace pw_test {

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
