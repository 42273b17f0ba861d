// Whether this test build runs under AddressSanitizer (gcc or clang), as PW_TEST_SANITIZED.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PW_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PW_TEST_SANITIZED 1
#endif
#endif
