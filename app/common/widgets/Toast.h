#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace core {
class Timer;
}
namespace graphics {
class Image;
}

namespace school {

// Where a toast stands on its host: "top", "center" or "bottom" (any letter case), or a
// point in the host's coordinates for the toast's centre.
class ToastPosition {
public:
    ToastPosition(const char* text) : m_value(std::string(text)) {}
    ToastPosition(std::string text) : m_value(std::move(text)) {}
    ToastPosition(graphics::Point point) : m_value(point) {}

    const std::string* text() const { return std::get_if<std::string>(&m_value); }
    const graphics::Point* point() const { return std::get_if<graphics::Point>(&m_value); }

private:
    std::variant<std::string, graphics::Point> m_value;
};

// The panel of one toast on its host: black at 0.7, rounded, with a shadow; it holds its
// own timer while it is shown, and a tap hides it before its time.
class ToastView : public ui::View {
public:
    explicit ToastView(const ui::Rect& frame = {});
    ~ToastView() override;

    // The message shown (empty for a panel without one).
    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    const std::shared_ptr<core::Timer>& timer() const { return m_timer; }
    void setTimer(std::shared_ptr<core::Timer> timer);

    std::string className() const override { return "ToastView"; }

private:
    std::string m_message;
    std::shared_ptr<core::Timer> m_timer;
};

// The spinning activity panel, at most one per host.
class ToastActivityView : public ui::View {
public:
    explicit ToastActivityView(const ui::Rect& frame = {}) : ui::View(frame) {}
    std::string className() const override { return "ToastActivityView"; }
};

// Short texts that fade in over any view, stay for a while and fade out: 0.2 s in, the
// duration on the run loop's clock, 0.2 s out, then the panel is removed. Several toasts
// may stand on one host at once, the newest uppermost.
class Toast {
public:
    Toast() = delete;

    static constexpr double kDefaultDuration = 1.0;
    static constexpr double kFadeDuration = 0.2;

    // 1.0 s at "bottom".
    static void makeToast(ui::View& host, const std::optional<std::string>& message);
    static void makeToast(ui::View& host, const std::optional<std::string>& message, double duration,
                          const ToastPosition& position);
    static void makeToast(ui::View& host, const std::optional<std::string>& message, double duration,
                          const ToastPosition& position, const std::optional<std::string>& title);
    static void makeToast(ui::View& host, const std::optional<std::string>& message, double duration,
                          const ToastPosition& position, const std::shared_ptr<graphics::Image>& image);
    static void makeToast(ui::View& host, const std::optional<std::string>& message, double duration,
                          const ToastPosition& position, const std::optional<std::string>& title,
                          const std::shared_ptr<graphics::Image>& image);
    // The same on the application's key window; nothing without one.
    static void makeToastOnKeyWindow(const std::optional<std::string>& message,
                                     double duration = kDefaultDuration,
                                     const ToastPosition& position = "bottom");

    // Any view as a toast; null shows nothing.
    static void showToast(ui::View& host, const std::shared_ptr<ui::View>& toast);
    static void showToast(ui::View& host, const std::shared_ptr<ui::View>& toast, double duration,
                          const ToastPosition& position);

    static void makeToastActivity(ui::View& host);
    static void makeToastActivity(ui::View& host, const ToastPosition& position);
    static void hideToastActivity(ui::View& host);

    // --- The parts, public for the screens' tests.
    // The panel for a message, title and image; null when all three are absent.
    static std::shared_ptr<ToastView> viewForMessage(const ui::View& host,
                                                     const std::optional<std::string>& message,
                                                     const std::optional<std::string>& title,
                                                     const std::shared_ptr<graphics::Image>& image);
    static ui::Point centerPointForPosition(const ui::View& host, const ToastPosition& position,
                                            const ui::View& toast);
    // The text's bounding size within the greatest size, each side rounded up.
    static ui::Size sizeForString(const std::string& text, const graphics::Font& font,
                                  ui::Size constrainedToSize, graphics::LineBreakMode lineBreakMode);
    // The toasts on the host, back to front (also while they fade in or out).
    static std::vector<std::shared_ptr<ToastView>> toastsOn(const ui::View& host);
    static std::shared_ptr<ToastActivityView> activityOn(const ui::View& host);

    static void hideToast(const std::shared_ptr<ui::View>& toast);
};

} // namespace school
