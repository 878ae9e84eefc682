/*
 * Gives a key-frame animation's value at a fraction of its duration, linear between neighbouring
 * key frames.
 */
#include "platform/ui/LayerAnimation.h"

#include <algorithm>

namespace ui {

double KeyframeAnimation::valueAt(double fraction) const {
    if (values.empty()) return 0;
    if (values.size() == 1) return values.front();
    // Fractions outside 0..1 are clamped.
    fraction = std::clamp(fraction, 0.0, 1.0);
    const std::size_t n = values.size();
    const auto timeOf = [&](std::size_t i) {
        // keyTimes count only when one per value; three values otherwise sit at 0, 0.5, 1.
        return keyTimes.size() == n ? keyTimes[i] : static_cast<double>(i) / static_cast<double>(n - 1);
    };
    if (fraction <= timeOf(0)) return values.front();
    for (std::size_t i = 1; i < n; ++i) {
        const double t0 = timeOf(i - 1), t1 = timeOf(i);
        if (fraction > t1) continue;
        // Equal times jump straight to the later value.
        if (t1 <= t0) return values[i];
        // Values 0 and 10 at times 0 and 1 give 2.5 at fraction 0.25.
        return values[i - 1] + (values[i] - values[i - 1]) * (fraction - t0) / (t1 - t0);
    }
    return values.back();
}

} // namespace ui
