#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace core {
class Timer;
}

namespace ui {

class ActivityIndicatorView;
class ImageView;
class Label;

// The look of a scan view. The defaults are the reader's own: a square frame 60 points in from
// the left and right edges with a white line, corner marks in (0, 167, 231), the surround
// darkened with black at alpha 0.5.
struct ScanViewStyle {
    // Where the corner marks lie: inside the frame, outside it by a third of their line
    // width, or on the frame line.
    enum class CornerStyle { Inner = 0, Outer = 1, On = 2 };
    enum class Animation { Line = 0, None = 1 };

    // How far the frame's centre stands above the view's centre, in points.
    double centerUpOffset = 44;
    // The frame's distance from the left and right edges of the view.
    double frameInset = 60;
    Color frameColor = Color::white();
    CornerStyle cornerStyle = CornerStyle::Outer;
    Color cornerColor = Color::rgb(0, 167, 231);
    double cornerLineWidth = 6;
    double cornerWidth = 24;
    double cornerHeight = 24;
    Animation animation = Animation::Line;
    // The picture of the moving line (Image::named).
    std::string animationImageName;
    Color surroundColor = Color::black().withAlpha(0.5);
};

// The reader's scan view: the darkened surround, the frame with its corner marks, a line
// moving up and down inside the frame while scanning, and a busy indicator with a text in
// the frame while the camera starts or a result is worked on. The line moves on a timer of
// the run loop that ends with the view.
class ScanView : public View {
public:
    ScanView(const Rect& frame, ScanViewStyle style);
    ~ScanView() override;
    static std::shared_ptr<ScanView> create(const Rect& frame, ScanViewStyle style) {
        return std::make_shared<ScanView>(frame, std::move(style));
    }

    const ScanViewStyle& style() const { return m_style; }
    // The frame, in the view's coordinates.
    Rect scanRect() const;

    void showBusy(const std::string& text);
    void hideBusy();
    bool isBusy() const;
    std::string busyText() const;

    void startScanAnimation();
    void stopScanAnimation();
    bool isScanAnimating() const { return m_timer != nullptr; }
    // The moving line, for tests and the renderer.
    const std::shared_ptr<ImageView>& scanLine() const { return m_line; }

    // One pass down and back up, in seconds.
    static constexpr double kLinePeriod = 3.0;
    static constexpr double kLineHeight = 12;

    void layoutSubviews() override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "ScanView"; }
    void describeState(std::vector<std::string>& out) const override;

private:
    void placeLine();

    ScanViewStyle m_style;
    std::shared_ptr<ImageView> m_line;
    std::shared_ptr<View> m_busy;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    std::shared_ptr<Label> m_busyLabel;
    std::shared_ptr<core::Timer> m_timer;
    double m_lineStart = 0; // seconds on the loop's clock when the line set off
};

} // namespace ui
