/*
 * Declares the spinner view. A style sets its default colour and its size, the colour can then be
 * overridden, and the animating flag together with hidesWhenStopped decides when the view is
 * hidden.
 */
#pragma once

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// The spinning wheel. Stopped, it hides itself unless told otherwise.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    static std::shared_ptr<ActivityIndicatorView>
    create(ActivityIndicatorStyle style = ActivityIndicatorStyle::White) {
        return std::make_shared<ActivityIndicatorView>(style);
    }

    ActivityIndicatorStyle style() const { return m_style; }
    // Resets the colour to the style's default, so call setColor after it.
    void setStyle(ActivityIndicatorStyle style);
    Color color() const { return m_color; }
    void setColor(const Color& color) { m_color = color; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    // Changes visibility at once only while not animating.
    void setHidesWhenStopped(bool hides);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    // The result depends only on the style; the given size is ignored.
    Size sizeThatFits(Size size) const override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "ActivityIndicatorView"; }
    void describeState(std::vector<std::string>& out) const override;

private:
    ActivityIndicatorStyle m_style;
    Color m_color;
    // True by default, matching the constructor, which starts the view hidden.
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
};

} // namespace ui
