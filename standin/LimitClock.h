#pragma once

#include <chrono>
#include <functional>

namespace standin {

// Where the stand-in's limits, locks and code lifetimes read the time: the steady clock, or a
// clock a test moves on (so that no test of them sleeps). Called from every listener's threads.
using LimitClock = std::function<std::chrono::steady_clock::time_point()>;

} // namespace standin
