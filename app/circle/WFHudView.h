#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class Window;
} // namespace ui

namespace school {

// The message box: a short text in a rounded dark box in the middle of the window that pops
// in from 1.2× while it appears, stays, and grows back while it fades, all in 1.2 s; then it
// leaves its window. Main thread only.
class WFHudView : public ui::View, public ui::AnimationDelegate {
    struct Made {
        explicit Made() = default;
    };

public:
    static constexpr const char* kAnimationKey = "group";
    static constexpr double kBoxWidth = 160;
    static constexpr double kBoxHeight = 50;

    // Into a window (the key window when a view is given, else the front one that shows) and
    // shown; nothing without a window.
    static void showMsg(const std::string& msg, const std::shared_ptr<ui::View>& inView);
    static std::shared_ptr<WFHudView> initWithMsg(const std::string& msg);
    WFHudView(Made);

    void showAlert();
    // The text's size wrapped in msgFont within 160 × 2000.
    ui::Size getSizeFromString(const std::string& text) const;
    static std::shared_ptr<ui::Window> getWindow();
    // The window in front that is not hidden and more than 50 points high.
    static std::shared_ptr<ui::Window> getUnhiddenFrontWindowOfApplication();

    void animationDidStop(const std::string& key, bool finished) override;

    graphics::Font msgFont = graphics::Font::systemFont(14);
    double leftMargin = 20;
    double topMargin = 10;
    double animationLeftScale = 1.2;
    double animationTopScale = 1.2;
    double totalDuration = 1.2;
    std::string msg;
    std::shared_ptr<ui::Label> labelText;

    std::string className() const override { return "WFHudView"; }
};

} // namespace school
