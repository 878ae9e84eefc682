#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

// What stays of a property's animation outside its time: nothing (Removed), its last value
// after it (Forwards), its first before it (Backwards), or both.
enum class FillMode { Removed, Forwards, Backwards, Both };
// Accepted for the callers' sake: values change linearly between key frames here.
enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut };

// One property of a view's look through key frames: "opacity" (in place of the view's
// alpha), "transform.scale" (a scale over the view's transform) or "transform.translation.x"
// and ".y" (a shift, in points, over it).
struct KeyframeAnimation {
    static constexpr const char* kOpacity = "opacity";
    static constexpr const char* kScale = "transform.scale";
    static constexpr const char* kTranslationX = "transform.translation.x";
    static constexpr const char* kTranslationY = "transform.translation.y";

    std::string keyPath;
    std::vector<double> values;
    // Fractions of the duration, one per value, rising from 0 to 1; none: evenly spaced.
    std::vector<double> keyTimes;
    std::vector<TimingFunction> timingFunctions;
    // Seconds; 0 takes the group's.
    double duration = 0;
    int repeatCount = 1;
    bool cumulative = false;
    bool removedOnCompletion = true;
    FillMode fillMode = FillMode::Removed;

    // The value at a fraction (0..1) of the duration.
    double valueAt(double fraction) const;
};

// Told when a view's layer animation has ended.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    // finished is false when the animation was taken off before its end.
    virtual void animationDidStop(const std::string& key, bool finished) = 0;
};

// Animations that run together on one view. The view shows their values while they run (on
// the run loop's clock); when the group's duration has passed it is taken off, unless it is
// kept (removedOnCompletion off with a forwards fill, which holds the last values), and the
// delegate hears of the end. The view's own properties never change.
struct AnimationGroup {
    std::vector<KeyframeAnimation> animations;
    double duration = 0.25;
    bool removedOnCompletion = true;
    FillMode fillMode = FillMode::Removed;
    std::weak_ptr<AnimationDelegate> delegate;
};

} // namespace ui
