#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class GestureRecognizer;
class ImageView;
} // namespace ui

namespace school {

// The picture viewer: a full-screen pager over pictures, a page each, each page zoomable from
// 1× to 4×; a double tap zooms to 1.9× around the tap and the next one back, a single tap
// (which waits until no double tap follows) asks the owner to close it. Page i is a scroll
// view tagged 100 + i holding an image view tagged 1000 + i; the picture to start on is given
// as 9999 + its index. Made with initWithFrame(). Main thread only.
class YMShowImageView : public ui::View, public ui::ScrollViewDelegate {
    struct Made {
        explicit Made() = default;
    };

public:
    // A picture, a picture view (its picture is shown), or the name of one of the circle's
    // pictures of the package.
    using Picture =
        std::variant<std::shared_ptr<graphics::Image>, std::shared_ptr<ui::ImageView>, std::string>;

    static constexpr int kFirstTag = 9999;
    static constexpr int kPageTag = 100;
    static constexpr int kImageTag = 1000;
    static constexpr double kDoubleTapScale = 1.9;
    static constexpr double kMaximumZoom = 4.0;
    static constexpr double kFadeInSeconds = 0.4;

    static std::shared_ptr<YMShowImageView> initWithFrame(const ui::Rect& frame, int clickTag,
                                                          std::vector<Picture> appendArray);
    YMShowImageView(Made, const ui::Rect& frame);

    void configScrollViewWith(int clickTag, const std::vector<Picture>& appendArray);
    // Into the view, fading in; didFinish is the owner's close.
    void show(const std::shared_ptr<ui::View>& bgView, std::function<void()> didFinish);
    void disappear();
    void changeBig(ui::GestureRecognizer& tap);
    ui::Rect zoomRectForScale(double scale, ui::Point center, const ui::ScrollView& scrollView) const;

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    int page() const { return m_page; }
    bool doubleClick() const { return m_doubleClick; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    std::function<void()> removeImg;

    std::string className() const override { return "YMShowImageView"; }

private:
    std::shared_ptr<ui::ScrollView> m_scrollView;
    ui::Rect m_selfFrame;
    int m_page = 0;
    bool m_doubleClick = true;
};

} // namespace school
