/*
 * Builds toast panels and the activity panel on a host view and runs their fade in, timed stay and
 * fade out. The makeToast overloads build a ToastView with viewForMessage, then showToast centres
 * it, adds a tap recognizer, adds it to the host and fades it in. When the fade-in ends, a
 * one-shot timer is scheduled whose firing calls hideToast, which fades the panel out and then
 * removes it. A tap invalidates the panel's timer and hides it at once. Closures hold the panel
 * and host weakly, so a panel freed meanwhile makes later steps do nothing.
 */
#include "common/widgets/Toast.h"

#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace school {

namespace {

constexpr double kHorizontalPadding = 10;
constexpr double kVerticalPadding = 10;
constexpr double kImageSize = 80;
constexpr double kMaxWidthRatio = 0.8;
constexpr double kMaxHeightRatio = 0.8;
constexpr double kActivitySize = 100;
constexpr double kFontSize = 16;

// Flexible margins on all four sides keep the panel's size and its relative place when the host is
// resized.
void applyPanelLook(ui::View& panel) {
    panel.setBackgroundColor(ui::Color{0, 0, 0, 0.7});
    panel.setCornerRadius(5);
    panel.setShadowColor(ui::Color::black());
    panel.setShadowOpacity(0.3);
    panel.setShadowRadius(5);
    panel.setShadowOffset({4, 4});
    panel.setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
                              ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
}

// Zero lines with word wrap lets the label take every line that sizeForString measured; only the
// title asks for left alignment.
std::shared_ptr<ui::Label> makeLabel(const std::string& text, const graphics::Font& font, bool leftAligned) {
    auto label = ui::Label::create();
    label->setNumberOfLines(0);
    label->setFont(font);
    if (leftAligned) label->setTextAlignment(graphics::TextAlignment::Left);
    label->setLineBreakMode(graphics::LineBreakMode::WordWrap);
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    label->setAlpha(1.0);
    label->setText(text);
    return label;
}

void toastTimerDidFinish(const std::weak_ptr<ui::View>& toast) {
    // The timer's firing hides the panel only while it still exists.
    if (auto panel = toast.lock()) Toast::hideToast(panel);
}

void handleToastTapped(const std::weak_ptr<ui::View>& toast) {
    auto panel = toast.lock();
    if (!panel) return;
    // Only a ToastView keeps its timer; invalidating it first keeps the timer from firing a second
    // hideToast for the same panel.
    if (auto toastView = std::dynamic_pointer_cast<ToastView>(panel); toastView && toastView->timer())
        toastView->timer()->invalidate();
    Toast::hideToast(panel);
}

} // namespace

ToastView::ToastView(const ui::Rect& frame) : ui::View(frame) {}

ToastView::~ToastView() {
    // A panel freed before its time stops its own timer.
    if (m_timer) m_timer->invalidate();
}

void ToastView::setTimer(std::shared_ptr<core::Timer> timer) {
    // Setting the same timer again leaves it running; only a replaced timer is invalidated.
    if (m_timer && m_timer != timer) m_timer->invalidate();
    m_timer = std::move(timer);
}

void Toast::makeToast(ui::View& host, const std::optional<std::string>& message) {
    makeToast(host, message, kDefaultDuration, "bottom");
}

void Toast::makeToast(ui::View& host, const std::optional<std::string>& message, double duration,
                      const ToastPosition& position) {
    // Each overload passes nullopt or null for what it lacks; with no message, title or image the
    // panel is null and showToast shows nothing.
    showToast(host, viewForMessage(host, message, std::nullopt, nullptr), duration, position);
}

void Toast::makeToast(ui::View& host, const std::optional<std::string>& message, double duration,
                      const ToastPosition& position, const std::optional<std::string>& title) {
    showToast(host, viewForMessage(host, message, title, nullptr), duration, position);
}

void Toast::makeToast(ui::View& host, const std::optional<std::string>& message, double duration,
                      const ToastPosition& position, const std::shared_ptr<graphics::Image>& image) {
    showToast(host, viewForMessage(host, message, std::nullopt, image), duration, position);
}

void Toast::makeToast(ui::View& host, const std::optional<std::string>& message, double duration,
                      const ToastPosition& position, const std::optional<std::string>& title,
                      const std::shared_ptr<graphics::Image>& image) {
    showToast(host, viewForMessage(host, message, title, image), duration, position);
}

void Toast::makeToastOnKeyWindow(const std::optional<std::string>& message, double duration,
                                 const ToastPosition& position) {
    // Without a key window no toast is made.
    if (auto window = ui::Application::shared().keyWindowShared())
        makeToast(*window, message, duration, position);
}

void Toast::showToast(ui::View& host, const std::shared_ptr<ui::View>& toast) {
    showToast(host, toast, kDefaultDuration, "bottom");
}

void Toast::showToast(ui::View& host, const std::shared_ptr<ui::View>& toast, double duration,
                      const ToastPosition& position) {
    if (!toast) return;
    // Centring uses the panel's bounds, so its frame must already be set, as viewForMessage does.
    toast->setCenter(centerPointForPosition(host, position, *toast));
    toast->setAlpha(0);

    std::weak_ptr<ui::View> weakToast = toast;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weakToast, [weakToast](ui::GestureRecognizer&) { handleToastTapped(weakToast); });
    toast->addGestureRecognizer(tap);
    // Interaction must be on for the tap recognizer to receive touches.
    toast->setUserInteractionEnabled(true);
    toast->setExclusiveTouch(true);

    // Added last, so the newest toast stands uppermost on the host.
    host.addSubview(toast);

    std::weak_ptr<ui::View> weakHost = host.sharedOrNull();
    // AllowUserInteraction lets a tap hide the panel even during the fade-in.
    ui::View::animate(
        kFadeDuration, 0, ui::AnimationOptions::CurveEaseOut | ui::AnimationOptions::AllowUserInteraction,
        [weakToast] {
            if (auto panel = weakToast.lock()) panel->setAlpha(1.0);
        },
        [weakToast, weakHost, duration](bool) {
            auto panel = weakToast.lock();
            // Tapped away while fading in: nothing left to time.
            if (!panel || !panel->superview()) return;
            // The timer starts only after the fade-in, so the default toast is fully visible 1.0 s
            // and on screen about 1.4 s with both fades.
            auto timer =
                core::Timer::scheduled(core::seconds(duration), false, weakHost,
                                       [weakToast](core::Timer&) { toastTimerDidFinish(weakToast); });
            // The loop keeps the timer; a panel of our own also keeps it, so that a tap can stop it.
            if (auto toastView = std::dynamic_pointer_cast<ToastView>(panel)) toastView->setTimer(timer);
        });
}

void Toast::hideToast(const std::shared_ptr<ui::View>& toast) {
    if (!toast) return;
    std::weak_ptr<ui::View> weakToast = toast;
    // BeginFromCurrentState makes a hide during the fade-in start from the current alpha; the
    // panel leaves the host only after the fade-out.
    ui::View::animate(
        kFadeDuration, 0, ui::AnimationOptions::CurveEaseIn | ui::AnimationOptions::BeginFromCurrentState,
        [weakToast] {
            if (auto panel = weakToast.lock()) panel->setAlpha(0);
        },
        [weakToast](bool) {
            if (auto panel = weakToast.lock()) panel->removeFromSuperview();
        });
}

void Toast::makeToastActivity(ui::View& host) {
    makeToastActivity(host, "center");
}

void Toast::makeToastActivity(ui::View& host, const ToastPosition& position) {
    // A panel still fading out is still a subview, so a new call in that time shows nothing.
    if (activityOn(host)) return;
    auto panel = std::make_shared<ToastActivityView>(ui::Rect(0, 0, kActivitySize, kActivitySize));
    panel->setCenter(centerPointForPosition(host, position, *panel));
    applyPanelLook(*panel);
    panel->setAlpha(0);

    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    // In the panel's own coordinates: the spinner's centre is the middle of the 100 by 100 panel.
    spinner->setCenter({kActivitySize / 2, kActivitySize / 2});
    panel->addSubview(spinner);
    spinner->startAnimating();

    host.addSubview(panel);
    std::weak_ptr<ui::View> weakPanel = panel;
    ui::View::animate(kFadeDuration, 0, ui::AnimationOptions::CurveEaseOut, [weakPanel] {
        if (auto p = weakPanel.lock()) p->setAlpha(1.0);
    });
}

void Toast::hideToastActivity(ui::View& host) {
    // Nothing without a panel; a second call during the fade-out finds the same panel and fades it
    // again.
    auto panel = activityOn(host);
    if (!panel) return;
    std::weak_ptr<ui::View> weakPanel = panel;
    ui::View::animate(
        kFadeDuration, 0, ui::AnimationOptions::CurveEaseIn | ui::AnimationOptions::BeginFromCurrentState,
        [weakPanel] {
            if (auto p = weakPanel.lock()) p->setAlpha(0);
        },
        [weakPanel](bool) {
            if (auto p = weakPanel.lock()) p->removeFromSuperview();
        });
}

std::vector<std::shared_ptr<ToastView>> Toast::toastsOn(const ui::View& host) {
    std::vector<std::shared_ptr<ToastView>> out;
    // Subviews come back to front, so the newest toast is last.
    for (auto& sub : host.subviews())
        if (auto toast = std::dynamic_pointer_cast<ToastView>(sub)) out.push_back(toast);
    return out;
}

// The host keeps its activity panel as a subview until the panel's fade-out has ended.
std::shared_ptr<ToastActivityView> Toast::activityOn(const ui::View& host) {
    // At most one panel is expected per host; the first found is returned.
    for (auto& sub : host.subviews())
        if (auto panel = std::dynamic_pointer_cast<ToastActivityView>(sub)) return panel;
    return nullptr;
}

ui::Point Toast::centerPointForPosition(const ui::View& host, const ToastPosition& position,
                                        const ui::View& toast) {
    const ui::Rect b = host.bounds();
    const ui::Size panel = toast.bounds().size;
    // A point is used as given, with no clamping to the host.
    if (const auto* point = position.point()) return *point;
    const std::string text =
        position.text() ? foundation::text::asciiLowercase(*position.text()) : std::string();
    // Example, host 320 by 480 and panel 200 by 40: "top" gives (160, 30), "center" (160, 210),
    // "bottom" (160, 450).
    if (text == "top") return {b.width() / 2, panel.height / 2 + kVerticalPadding};
    if (text == "center") return {b.width() / 2, b.height() / 2 - 30};
    // Any other text is logged and placed as "bottom".
    if (text != "bottom") core::Log::line("Warning: Invalid position for toast.");
    return {b.width() / 2, b.height() - panel.height / 2 - kVerticalPadding};
}

ui::Size Toast::sizeForString(const std::string& text, const graphics::Font& font, ui::Size constrainedToSize,
                              graphics::LineBreakMode lineBreakMode) {
    graphics::TextLayoutOptions options;
    options.maxWidth = constrainedToSize.width;
    options.maxHeight = constrainedToSize.height;
    // Measured without truncation marks: only the wrapping modes shape the box.
    options.lineBreakMode = lineBreakMode == graphics::LineBreakMode::CharWrap
                                ? graphics::LineBreakMode::CharWrap
                                : graphics::LineBreakMode::WordWrap;
    const ui::Size size = graphics::TextLayout::layout(text, font, options).size;
    // Rounding up keeps a label framed from this size from cutting its last line or letter.
    return {std::ceil(size.width), std::ceil(size.height)};
}

std::shared_ptr<ToastView> Toast::viewForMessage(const ui::View& host,
                                                 const std::optional<std::string>& message,
                                                 const std::optional<std::string>& title,
                                                 const std::shared_ptr<graphics::Image>& image) {
    if (!message && !title && !image) return nullptr;
    auto panel = std::make_shared<ToastView>();
    applyPanelLook(*panel);
    // The text is kept on the panel, so the panel can be told apart by its message.
    if (message) panel->setMessage(*message);

    std::shared_ptr<ui::ImageView> imageView;
    double imageWidth = 0, imageHeight = 0, imageLeft = 0;
    if (image) {
        imageView = std::make_shared<ui::ImageView>(image);
        imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        imageView->setFrame({kHorizontalPadding, kVerticalPadding, kImageSize, kImageSize});
        imageWidth = imageHeight = kImageSize;
        imageLeft = kHorizontalPadding;
    }

    const ui::Rect hostBounds = host.bounds();
    // The image's width comes off the text's room: on a host 320 wide, 256 − 80 leaves 176.
    const ui::Size maxSize{hostBounds.width() * kMaxWidthRatio - imageWidth,
                           hostBounds.height() * kMaxHeightRatio};

    std::shared_ptr<ui::Label> titleLabel;
    ui::Size titleSize{0, 0};
    if (title) {
        titleLabel = makeLabel(*title, graphics::Font::boldSystemFont(kFontSize), true);
        titleSize = sizeForString(*title, titleLabel->font(), maxSize, graphics::LineBreakMode::WordWrap);
    }
    std::shared_ptr<ui::Label> messageLabel;
    ui::Size messageSize{0, 0};
    if (message) {
        messageLabel = makeLabel(*message, graphics::Font::systemFont(kFontSize), false);
        messageSize =
            sizeForString(*message, messageLabel->font(), maxSize, graphics::LineBreakMode::WordWrap);
    }

    // Text starts after the image and one padding: 100 with an image, 10 without.
    const double textLeft = imageLeft + imageWidth + kHorizontalPadding;
    const double titleLeft = title ? textLeft : 0;
    const double titleTop = title ? kVerticalPadding : 0;
    const double messageLeft = message ? textLeft : 0;
    const double messageTop =
        message ? (title ? kVerticalPadding : 0) + titleSize.height + kVerticalPadding : 0;

    const double longerWidth = std::max(titleSize.width, messageSize.width);
    const double longerLeft = std::max(titleLeft, messageLeft);
    // Example without an image, title 40 by 20 and message 100 by 40: message top is 10 + 20 + 10
    // = 40, width is max(20, 10 + 100 + 10) = 120.
    const double width =
        std::max(imageWidth + kHorizontalPadding * 2, longerLeft + longerWidth + kHorizontalPadding);
    // A title without a message counts its own height, so that it is not cut off.
    const double height =
        std::max({messageTop + messageSize.height + kVerticalPadding, imageHeight + kVerticalPadding * 2,
                  title && !message ? titleTop + titleSize.height + kVerticalPadding : 0.0});
    // The origin stays at zero; showToast or the caller places the panel by its centre.
    panel->setFrame({0, 0, width, height});

    if (titleLabel) {
        titleLabel->setFrame({titleLeft, titleTop, titleSize.width, titleSize.height});
        panel->addSubview(titleLabel);
    }
    if (messageLabel) {
        messageLabel->setFrame({messageLeft, messageTop, messageSize.width, messageSize.height});
        panel->addSubview(messageLabel);
    }
    if (imageView) panel->addSubview(imageView);
    return panel;
}

} // namespace school
