#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
} // namespace ui

namespace school {

class EmoticonLabel;

// What a timeline picture row asks of its page.
class SCircleCellDelegate {
public:
    virtual ~SCircleCellDelegate() = default;
    // The thumbnail block of the row was tapped: open its post.
    virtual void showBolgDetailWith(const ui::IndexPath& /*index*/) {}
};

// A row of one person's timeline for a post with pictures: the day badge at the left, a block
// of up to four thumbnails, the post text beside it (at most 45 points high) and the number of
// pictures. The page fills the labels and the picture keys; the row lays itself out. Built in
// code; s below is the main screen's width / 320.
class SCircleTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "id1";
    static constexpr double kBlockSide = 58.0; // × s
    static constexpr double kThumbSide = 28.0; // × s, half the block less a gap
    static constexpr double kThumbStep = 30.0; // × s
    static constexpr double kContentLimit = 45.0;
    static constexpr const char* kDetailLog = "ScircleCell--转到详细";

    // Made through create(), which connects the thumbnail block's tap.
    SCircleTableViewCell();
    static std::shared_ptr<SCircleTableViewCell> create();

    std::shared_ptr<ui::Label> dayLabel;
    std::shared_ptr<ui::Label> monthLabel;
    std::vector<std::string> picUrlArray;
    std::shared_ptr<ui::Button> imageBtn;
    std::shared_ptr<ui::Label> picCount;
    // The post text, set with setRawText(): its emoticons are drawn.
    std::shared_ptr<EmoticonLabel> content;
    ui::IndexPath index;
    std::weak_ptr<SCircleCellDelegate> delegate;

    // The text's height (its emoticons taking their room) for the content's width, at most
    // kContentLimit.
    float textHeight() const;
    static float capTextHeight(double measured);
    // The thumbnails' frames inside the block for n keys (the first four of them).
    static std::vector<ui::Rect> thumbnailFrames(std::size_t n, double s);
    void showImages(const std::vector<std::string>& keys);
    void showDetail();

    void layoutSubviews() override;
    std::string className() const override { return "SCircleTableViewCell"; }
};

} // namespace school
