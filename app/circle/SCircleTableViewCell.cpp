/*
 * Builds and lays out the timeline row for a post with pictures. The constructor makes the badge
 * labels, the thumbnail button, the text label and the count label. create() wires the button's
 * tap to showDetail, which passes the row's index to the delegate. layoutSubviews does the rest on
 * every pass: it places the block, rebuilds the thumbnails from picUrlArray as it stands at that
 * moment, writes the count and sizes the text from its measured height.
 */
#include "circle/SCircleTableViewCell.h"

#include "circle/CirclePictures.h"
#include "circle/DayBadge.h"
#include "circle/EmoticonLabel.h"
#include "circle/PostPhotos.h"
#include "common/images/ImageDownloader.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace school {

namespace {

// Scale against a 320-point-wide screen: a 375-point screen gives about 1.17, so the 58-point
// block becomes about 68 points.
double sCircleScale() {
    return ui::Screen::main().size().width / 320.0;
}

} // namespace

SCircleTableViewCell::SCircleTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    const double s = sCircleScale();
    dayLabel = DayBadge::makeDayLabel();
    monthLabel = DayBadge::makeMonthLabel();
    // The block's origin (76, 5) is fixed while its side scales; layoutSubviews sets the same
    // frame again.
    imageBtn = ui::Button::create(ui::ButtonType::Custom, {76, 5, kBlockSide * s, kBlockSide * s});
    imageBtn->setClipsToBounds(true);
    content = EmoticonLabel::create();
    content->setNumberOfLines(0);
    picCount = ui::Label::create();
    picCount->setFont(graphics::Font::systemFont(10));
    picCount->setTextColor(ui::Color::rgb(150, 150, 150));
    for (const auto& v :
         std::vector<std::shared_ptr<ui::View>>{dayLabel, monthLabel, imageBtn, content, picCount})
        contentView()->addSubview(v);
}

std::shared_ptr<SCircleTableViewCell> SCircleTableViewCell::create() {
    auto cell = std::make_shared<SCircleTableViewCell>();
    std::weak_ptr<SCircleTableViewCell> weak = cell;
    // The button and the closure hold only a weak reference, so the cell that owns the button does
    // not keep itself alive; a tap after the cell is gone does nothing.
    cell->imageBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto c = weak.lock()) c->showDetail();
    });
    return cell;
}

float SCircleTableViewCell::capTextHeight(double measured) {
    const auto height = static_cast<float>(measured);
    // A measured 60 gives 45; a measured 30.5 stays 30.5.
    return height > kContentLimit ? static_cast<float>(kContentLimit) : height;
}

float SCircleTableViewCell::textHeight() const {
    return capTextHeight(EmoticonLabel::heightOf(content->rawText(), graphics::Font::systemFont(14),
                                                 static_cast<float>(content->frame().width())));
}

std::vector<ui::Rect> SCircleTableViewCell::thumbnailFrames(std::size_t n, double s) {
    // With s = 1, one key fills 58×58. Two keys give two 28-wide, full-height halves at x 0 and
    // 30. Three give a tall left half and two 28×28 squares stacked on the right. Four or more
    // give a 2×2 grid, so keys past the fourth are not shown.
    const double full = kBlockSide * s, half = kThumbSide * s, step = kThumbStep * s;
    switch (n) {
    case 0:
        return {};
    case 1:
        return {{0, 0, full, full}};
    case 2:
        return {{0, 0, half, full}, {step, 0, half, full}};
    case 3:
        return {{0, 0, half, full}, {step, 0, half, half}, {step, step, half, half}};
    default:
        return {{0, 0, half, half}, {0, step, half, half}, {step, 0, half, half}, {step, step, half, half}};
    }
}

void SCircleTableViewCell::showImages(const std::vector<std::string>& keys) {
    // The subview list is copied first, since removing a view changes the list being walked; this
    // clears an earlier post's thumbnails from a reused cell.
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>(imageBtn->subviews()))
        v->removeFromSuperview();
    const auto frames = thumbnailFrames(keys.size(), sCircleScale());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Two pictures show the first and the last key.
        const std::string& key = keys.size() == 2 && i == 1 ? keys.back() : keys[i];
        auto thumb = ui::ImageView::create(frames[i]);
        thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
        thumb->setClipsToBounds(true);
        // Touches pass through the thumbnails to the button beneath, so a tap anywhere in the
        // block reaches showDetail.
        thumb->setUserInteractionEnabled(false);
        // Each thumbnail shows the placeholder until the downloader has the picture at the key's
        // file-server address.
        ImageDownloader::shared().setImage(thumb, PostPhotos::address(key),
                                           CirclePictures::named(CirclePictures::kPicturePlaceholder));
        imageBtn->addSubview(thumb);
    }
}

void SCircleTableViewCell::showDetail() {
    core::Log::line(kDetailLog);
    // Nothing is reported when no delegate is set or it is gone, but the log line is written
    // either way.
    if (auto d = delegate.lock()) d->showBolgDetailWith(index);
}

void SCircleTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    DayBadge::layout(*dayLabel, *monthLabel);
    const double s = sCircleScale();
    const double side = kBlockSide * s;
    imageBtn->setFrame({76, 5, side, side});
    // The thumbnails are rebuilt on every layout pass, so a change to picUrlArray shows at the
    // next layout.
    showImages(picUrlArray);
    // Three keys, for example, give 共3张.
    picCount->setText(foundation::format("共%d张", static_cast<int>(picUrlArray.size())));
    content->setFont(graphics::Font::named("STHeitiSC-Light", 12.0));
    const double x = imageBtn->frame().maxX() + 6;
    // The text takes the row's width right of the block, less a 10-point margin, and never goes
    // below zero. With s = 1 on a 320-point row, x is 76 + 58 + 6 = 140 and the width is 170.
    const double width = std::max(0.0, bounds().width() - x - 10);
    content->setFrame({x, 5, width, content->frame().height()});
    // textHeight measures at the content's current frame width, so the line above must set the
    // width first; this line then applies the measured height.
    content->setFrame({x, 5, width, textHeight()});
    content->setBackgroundColor(ui::Color::clear());
    // The count sits near the block's bottom: with s = 1 it is at y 49 and 14 high.
    picCount->setFrame({x, side - 9, width, 14});
}

} // namespace school
