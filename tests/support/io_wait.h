#pragma once

#include "platform/core/Clock.h"

namespace test_support {

// How long a test waits for real I/O (a socket, an HTTP answer, a worker's post) before it
// fails. A bound, not a pause: runUntil ends as soon as its condition holds, so the bound
// only has to be one that a sanitizer build on a loaded machine never reaches.
inline constexpr core::Duration kIoWait = core::seconds(60);

} // namespace test_support
