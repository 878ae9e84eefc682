#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}

namespace ui {

// Segments of equal width with a title each; a tap selects the segment under it and sends
// ValueChanged. The titles are Label subviews, so they can be found and tapped by text.
class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> items = {});
    static std::shared_ptr<SegmentedControl> create(std::vector<std::string> items = {}) {
        return std::make_shared<SegmentedControl>(std::move(items));
    }

    int numberOfSegments() const { return static_cast<int>(m_segments.size()); }
    void insertSegment(std::string title, int index);
    void removeSegment(int index);
    void removeAllSegments();
    std::string titleForSegment(int index) const;
    void setTitle(std::string title, int index);
    bool isEnabledForSegment(int index) const;
    void setEnabled(bool enabled, int index);
    using Control::setEnabled;

    int selectedSegmentIndex() const { return m_selected; }
    // Does not send ValueChanged (as on the platform).
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) { m_momentary = momentary; }
    const Font& font() const { return m_font; }
    void setFont(const Font& font);

    Rect segmentRect(int index) const;

    // A look of one's own instead of the tinted outline: a picture behind the segments of a
    // state (ControlState::Normal or Selected), one between two segments, and the titles'
    // colour by state. Unset, the tint colour draws them.
    void setBackgroundImage(std::shared_ptr<graphics::Image> image, unsigned state);
    std::shared_ptr<graphics::Image> backgroundImage(unsigned state) const;
    void setDividerImage(std::shared_ptr<graphics::Image> image) { m_divider = std::move(image); }
    const std::shared_ptr<graphics::Image>& dividerImage() const { return m_divider; }
    void setTitleColor(const Color& color, unsigned state);
    Color titleColor(int segment) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "SegmentedControl"; }
    void describeState(std::vector<std::string>& out) const override;

protected:
    void endTracking(const Touch& touch) override;
    void controlStateDidChange() override { refresh(); }

private:
    struct Segment {
        std::shared_ptr<Label> label;
        bool enabled = true;
    };
    void refresh();

    std::vector<Segment> m_segments;
    int m_selected = kNoSegment;
    std::map<unsigned, std::shared_ptr<graphics::Image>> m_backgrounds;
    std::shared_ptr<graphics::Image> m_divider;
    std::map<unsigned, Color> m_titleColors;
    bool m_momentary = false;
    Font m_font = Font::systemFont(13);
};

} // namespace ui
