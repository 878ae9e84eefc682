#pragma once

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace test_support {

// CI runs with CI=true after scripts/setup has installed every prerequisite.
inline bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

} // namespace test_support

// Skips the test when a prerequisite of the machine is missing; under CI it fails instead, so
// that a lost package cannot silently turn a test into a skip.
#define SC_REQUIRE_PREREQUISITE(present, what)                                                               \
    do {                                                                                                     \
        if (!(present)) {                                                                                    \
            if (::test_support::underCi()) FAIL() << what << " (scripts/setup installs it)";                 \
            GTEST_SKIP() << what;                                                                            \
        }                                                                                                    \
    } while (0)
