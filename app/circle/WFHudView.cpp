/*
 * Shows a passing message box. showMsg picks a window, and initWithMsg builds the 160×50 box with
 * a label sized to the wrapped text. showAlert centres the box in the key window and runs a
 * grouped opacity and scale animation. animationDidStop removes the box when the group finishes.
 * The group's delegate is the box itself, taken through shared(), so the box is already held by a
 * shared pointer when showAlert runs.
 */
#include "circle/WFHudView.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace school {

std::shared_ptr<WFHudView> WFHudView::initWithMsg(const std::string& text) {
    auto box = std::make_shared<WFHudView>(Made{});
    box->msg = text;
    box->setBounds({0, 0, kBoxWidth, kBoxHeight});
    const ui::Size size = box->getSizeFromString(text);
    box->labelText = ui::Label::create(
        {(kBoxWidth - size.width) / 2, size.height > 32 ? 8.0 : 18.0, size.width, size.height});
    box->labelText->setText(text);
    box->labelText->setNumberOfLines(0);
    box->labelText->setFont(box->msgFont);
    box->labelText->setBackgroundColor(ui::Color::clear());
    box->labelText->setTextColor(ui::Color::white());
    box->labelText->setTextAlignment(ui::TextAlignment::Center);
    box->addSubview(box->labelText);
    box->setCornerRadius(10);
    return box;
}

WFHudView::WFHudView(Made) {}

ui::Size WFHudView::getSizeFromString(const std::string& text) const {
    return graphics::TextLayout::boundingSize(text, msgFont, {kBoxWidth, 2000});
}

std::shared_ptr<ui::Window> WFHudView::getWindow() {
    return ui::Application::shared().keyWindowShared();
}

std::shared_ptr<ui::Window> WFHudView::getUnhiddenFrontWindowOfApplication() {
    // The application keeps one window, its key window.
    auto window = getWindow();
    // No window is returned when it is missing, hidden or at most 50 points high, and showMsg then
    // shows nothing.
    return window && !window->isHidden() && window->bounds().height() > 50 ? window : nullptr;
}

void WFHudView::showMsg(const std::string& text, const std::shared_ptr<ui::View>& inView) {
    // When a view is given, only the key window is used, whatever its state; the view itself is
    // never the parent.
    auto window = inView ? getWindow() : getUnhiddenFrontWindowOfApplication();
    if (!window) return;
    auto box = initWithMsg(text);
    window->addSubview(box);
    box->showAlert();
}

void WFHudView::showAlert() {
    setBackgroundColor(ui::Color::black().withAlpha(0.8));
    // The box starts transparent; the opacity animation's Both fill mode shows its first value
    // before it starts.
    setAlpha(0);
    if (auto window = getWindow()) setCenter(window->bounds().center());

    using ui::KeyframeAnimation;
    KeyframeAnimation opacity, scale;
    opacity.keyPath = KeyframeAnimation::kOpacity;
    // Opacity rises from 0.2 to 0.92 in the first 8% (about 0.1 s of 1.2 s), holds until 92%, then
    // falls to 0.1. Scale goes from 1.2 to 1 by 8.5% and back to 1.2 at the end.
    opacity.values = {0.2, 0.92, 0.92, 0.1};
    opacity.keyTimes = {0, 0.08, 0.92, 1};
    scale.keyPath = KeyframeAnimation::kScale;
    scale.values = {animationTopScale, 1, 1, animationTopScale};
    scale.keyTimes = {0, 0.085, 0.92, 1};
    for (KeyframeAnimation* a : {&opacity, &scale}) {
        a->timingFunctions = {ui::TimingFunction::EaseIn, ui::TimingFunction::Linear,
                              ui::TimingFunction::EaseOut};
        a->duration = totalDuration;
        a->cumulative = true;
        // Kept on the layer after it completes, so the last frame stays until animationDidStop
        // removes the box.
        a->removedOnCompletion = false;
    }
    opacity.fillMode = ui::FillMode::Both;
    scale.fillMode = ui::FillMode::Forwards;
    ui::AnimationGroup group;
    group.animations = {opacity, scale};
    group.duration = totalDuration;
    group.delegate = std::static_pointer_cast<WFHudView>(shared());
    addAnimation(std::move(group), kAnimationKey);
}

void WFHudView::animationDidStop(const std::string&, bool finished) {
    // Invisible from here on: it leaves the window rather than stay in it for ever.
    if (finished) removeFromSuperview();
}

} // namespace school
