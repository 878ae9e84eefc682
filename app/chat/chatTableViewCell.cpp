/*
 * Builds and lays out the rows of the conversation list and of the group list. The chat row's
 * constructor creates every view once, at fixed frames against the screen width. The list then
 * sets texts, statue and typeStr, and each layoutSubviews pass runs the failure, count and badge
 * steps in turn, deciding visibility from those values alone. Badge labels are made anew on every
 * pass and found again by their tag. The group row only places a head picture, a name and a bottom
 * separator.
 */
#include "chat/chatTableViewCell.h"

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <vector>

namespace school {

namespace {

// A user-type badge, shown when its bit is set in the row's type bits, with that text on that
// background colour.
struct Badge {
    int bit;
    const char* text;
    ui::Color color;
};

// In the order they are placed from the right edge.
const std::vector<Badge>& badges() {
    static const std::vector<Badge> list = {{1, "家", ui::Color::rgb(128, 194, 105)},
                                            {2, "教", ui::Color::rgb(0, 160, 233)},
                                            {4, "学", ui::Color::rgb(235, 97, 0)}};
    return list;
}

std::shared_ptr<ui::Label> countLabel(const ui::Rect& frame) {
    auto label = ui::Label::create(frame);
    label->setFont(graphics::Font::systemFont(10));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setHidden(true);
    return label;
}

} // namespace

chatTableViewCell::chatTableViewCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    // The row's design: the head at the left with the unread count on its corner, name and
    // time on the first line, the message on the second, the badges right of it.
    const double w = ui::Screen::main().size().width;
    setFrame({0, 0, w, kRowHeight});
    auto content = contentView();
    hedImageView = ui::ImageView::create({10, 8, 44, 44});
    hedImageView->setCornerRadius(5);
    hedImageView->setClipsToBounds(true);
    // The name takes the width between the head's right side (64) and the 90 points kept for the
    // time label at w - 90.
    nameLabel = ui::Label::create({64, 8, w - 64 - 90, 20});
    nameLabel->setFont(graphics::Font::systemFont(16));
    timeLabel = ui::Label::create({w - 90, 8, 80, 16});
    timeLabel->setFont(graphics::Font::systemFont(11));
    timeLabel->setTextColor(ui::Color::gray());
    timeLabel->setTextAlignment(ui::TextAlignment::Right);
    msgLabel = ui::Label::create({64, 33, w - 64 - 70, 18});
    msgLabel->setFont(graphics::Font::systemFont(13));
    msgLabel->setTextColor(ui::Color::gray());
    faileImg = ui::ImageView::create({64, 35, 14, 14});
    faileLabel = ui::Label::create({82, 33, w - 82 - 70, 18});
    faileLabel->setFont(graphics::Font::systemFont(13));
    // The three count labels widen (15, 22, 28) around the head's top-right corner, for one, two
    // and three characters.
    msgCountLabel = countLabel({45, 3, 15, 15});
    msgCountLabel01 = countLabel({42, 3, 22, 15});
    msgCountLabel02 = countLabel({40, 3, 28, 15});
    typeLabel = ui::Label::create();
    typeLabel->setCornerRadius(5.0);
    typeLabel->setClipsToBounds(true);
    for (const auto& view :
         std::vector<std::shared_ptr<ui::View>>{hedImageView, nameLabel, timeLabel, msgLabel, faileImg,
                                                faileLabel, msgCountLabel, msgCountLabel01, msgCountLabel02})
        content->addSubview(view);
    content->addSubview(typeLabel);
}

void chatTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    layoutFailure();
    layoutCount();
    layoutBadges();
}

void chatTableViewCell::layoutFailure() {
    // Copied at every pass, so faileLabel always shows the text the list last set on msgLabel.
    faileLabel->setText(msgLabel->text());
    const bool failed = statue == "2";
    msgLabel->setHidden(failed);
    faileLabel->setHidden(!failed);
    faileImg->setHidden(!failed);
    if (failed) {
        faileImg->setImage(graphics::Image::named(kFailurePicture));
        faileLabel->setTextColor(ui::Color::white(119.0 / 255));
    }
}

void chatTableViewCell::layoutCount() {
    for (const auto& label : {msgCountLabel, msgCountLabel01, msgCountLabel02}) {
        label->setBackgroundColor(ui::Color::red());
        label->setCornerRadius(7.5);
        label->setClipsToBounds(true);
    }
    const std::string text = msgCountLabel->text();
    msgCountLabel01->setText(text);
    msgCountLabel02->setText(text);
    auto show = [&](const std::shared_ptr<ui::Label>& shown) {
        for (const auto& label : {msgCountLabel, msgCountLabel01, msgCountLabel02})
            label->setHidden(label != shown);
    };
    // Worked cases: "7" shows the 15-wide label, "42" the 22-wide one, and "150" the 28-wide one
    // reading "99+". msgCountLabel keeps the real text, so the next pass still reads 150.
    const int n = foundation::intValueOfText(text);
    if (text == "(null)" || text == "0") {
        show(nullptr);
    } else if (n >= 1 && n <= 9) {
        show(msgCountLabel);
    } else if (n >= 10 && n <= 99) {
        show(msgCountLabel01);
    } else if (n >= 100) {
        show(msgCountLabel02);
        msgCountLabel02->setText("99+");
    }
    // Anything else (a negative count, a text that is no number) leaves the labels as they were.
}

void chatTableViewCell::layoutBadges() {
    auto content = contentView();
    // Every badge of the previous pass is removed first, so a reused cell never stacks badges from
    // its last row.
    while (auto old = content->viewWithTagShared(kBadgeTag))
        old->removeFromSuperview();
    // With no typeStr the bits are 0 and no badge is drawn.
    const int bits = typeStr ? foundation::intValueOfText(*typeStr) : 0;
    const double w = ui::Screen::main().size().width;
    int k = 0;
    for (const auto& badge : badges()) {
        if (!(bits & badge.bit)) continue;
        // Badges go leftwards from the right edge, 20 apart. With a screen 375 wide and typeStr
        // "6", the bit-2 badge sits at x 351 and the bit-4 badge at x 331.
        auto label = ui::Label::create({w - 4 - 20.0 * (k + 1), 36, 15, 15});
        label->setFont(graphics::Font::systemFont(11));
        label->setTextColor(ui::Color::white());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setText(badge.text);
        label->setBackgroundColor(badge.color);
        label->setTag(kBadgeTag);
        label->setCornerRadius(4);
        label->setClipsToBounds(true);
        content->addSubview(label);
        ++k;
    }
}

ChatGroupTableViewCell::ChatGroupTableViewCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    const double w = ui::Screen::main().size().width;
    // A 55-high row; image1 is a 0.5-high grey line along its bottom edge (y 54.5) that serves as
    // the separator.
    setFrame({0, 0, w, 55});
    headImage = ui::ImageView::create({10, 7.5, 40, 40});
    nameLab = ui::Label::create({60, 17.5, w - 80, 20});
    nameLab->setFont(graphics::Font::systemFont(17));
    nameLab->setTextColor(ui::Color::white(0.19921875));
    image1 = ui::ImageView::create({0, 54.5, w, 0.5});
    image1->setBackgroundColor(ui::Color::white(0.83203125));
    contentView()->addSubview(headImage);
    contentView()->addSubview(nameLab);
    contentView()->addSubview(image1);
}

} // namespace school
