#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class ActivityIndicatorView;
class Label;

// A wait indicator over a view: a rounded panel with a spinning wheel and a line of text
// in the middle of the host. It covers the whole host, so nothing beneath takes a touch
// while it shows. Made anew for each wait; hiding it removes it from its host.
class ProgressHUD : public View {
public:
    static constexpr double kFadeDuration = 0.3;

    explicit ProgressHUD(const Rect& frame = {});
    // A new indicator the size of the host, added on top of it and shown.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View& host, bool animated);

    // The panel's colour (black, alpha 0.8, unless told otherwise).
    const Color& color() const { return m_color; }
    void setColor(const Color& color);
    const std::string& labelText() const;
    void setLabelText(std::string text);

    // Fades in (kFadeDuration on the run loop's clock when animated).
    void show(bool animated);
    // Fades out, then leaves its host. Hiding twice is harmless.
    void hide(bool animated);
    bool isHiding() const { return m_hiding; }

    // The panel's frame in the indicator's coordinates.
    Rect panelFrame() const;

    void layoutSubviews() override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "ProgressHUD"; }

private:
    Color m_color = Color::black().withAlpha(0.8);
    std::shared_ptr<ActivityIndicatorView> m_indicator;
    std::shared_ptr<Label> m_label;
    bool m_hiding = false;
};

} // namespace ui
