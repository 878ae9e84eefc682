#pragma once

#include <memory>

namespace ui {
class Button;
}

namespace school {

// The banner that the message home and the apps tab slide in under the navigation bar while
// there is no network: its text after the prompt picture, on a pale yellow band. Each screen
// decides when it shows and what it pushes down.
struct OfflineBanner {
    static constexpr double kHeight = 44;
    static constexpr const char* kText = "世界上最遥远的距离就是没网，请检查设置";

    // The banner, at the top of a root view of this width (above the frame it slides to).
    static std::shared_ptr<ui::Button> create(double width);
};

} // namespace school
