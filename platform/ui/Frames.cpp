/*
 * Keeps a flag and a queue of callbacks for each run loop. The first shown() sets the flag for
 * good. After that, afterNextShown queues callbacks until the next shown() posts the whole queue;
 * before it, callbacks are posted at once.
 */
#include "platform/ui/Frames.h"

#include "platform/core/RunLoop.h"

#include <utility>
#include <vector>

namespace ui {

namespace {

struct Shown {
    // Whether a front end shows pictures on this loop.
    bool showing = false;
    std::vector<std::function<void()>> waiting;
};

} // namespace

void Frames::shown() {
    auto& loop = core::RunLoop::current();
    Shown& state = loop.local<Shown>();
    state.showing = true;
    // std::exchange empties the queue before posting, so a callback queued while these run waits
    // for the next shown().
    for (auto& fn : std::exchange(state.waiting, {}))
        loop.post(std::move(fn));
}

void Frames::afterNextShown(std::function<void()> fn) {
    auto& loop = core::RunLoop::current();
    Shown& state = loop.local<Shown>();
    if (state.showing)
        state.waiting.push_back(std::move(fn));
    else
        loop.post(std::move(fn));
}

} // namespace ui
