#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

namespace school {

// What a page that shows the feed header does on its two taps.
class TableHeaderViewDelegate {
public:
    virtual ~TableHeaderViewDelegate() = default;
    virtual void clickHeadImg() = 0;
    virtual void changeBackgroundImage() = 0;
};

// The band at the top of a post list: the cover picture under a shade, the head picture in a
// frame near the lower right corner and the name left of it. It lays itself out and reports
// the taps on the cover and on the head picture through its two callbacks; the owner chooses
// the pictures and the name. The cover and the shade reach 50 points above the header's top.
// Main thread only.
class TableHeaderView : public ui::View {
    struct Made {
        explicit Made() = default;
    };

public:
    using Callback = std::function<void(TableHeaderView&)>;
    static constexpr const char* kCoverTappedLog = "切换图片";

    // The owners pass (0, 0, W, W × 200 / 320 − 10).
    static std::shared_ptr<TableHeaderView> initWithFrame(const ui::Rect& frame);
    TableHeaderView(Made, const ui::Rect& frame);

    // Kept for owners that adopt the protocol; the header itself calls only the callbacks.
    std::weak_ptr<TableHeaderViewDelegate> delegate;
    std::shared_ptr<ui::ImageView> backgroundView; // the cover
    std::shared_ptr<ui::Button> iconBtn;
    std::shared_ptr<ui::Label> nameLb;
    std::shared_ptr<ui::View> iconBorder;
    Callback changeBackgroundImageBlock;
    Callback clickHeadImgBlock;

    // The cover's tap and the head picture's.
    void changeBackImage();
    void touchIconBtn();

    std::string className() const override { return "TableHeaderView"; }

private:
    void build();
};

} // namespace school
