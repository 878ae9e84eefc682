#include "home/FirstPageTableViewCell.h"

#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "home/NewMenuDO.h"
#include "home/NoticeTables.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/ui/TimeAgo.h"

namespace school {

namespace {

constexpr double kIconSize = 45;
constexpr double kTextLeft = 65;
constexpr double kTimeWidth = 70;

} // namespace

FirstPageTableViewCell::FirstPageTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    headImage = ui::ImageView::create({10, 10, kIconSize, kIconSize});
    headImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    headImage->setClipsToBounds(true);
    headImage->setCornerRadius(4);
    primary = ui::Label::create();
    primary->setFont(ui::Font::systemFont(16));
    primary->setTextColor(ui::Color{0.19921875, 0.19921875, 0.19921875, 1});
    minor = ui::Label::create();
    minor->setFont(ui::Font::systemFont(13));
    minor->setTextColor(ui::Color{0.46484375, 0.46484375, 0.46484375, 1});
    timeLab = ui::Label::create();
    timeLab->setFont(ui::Font::systemFont(12));
    timeLab->setTextColor(ui::Color::rgb(153, 153, 153));
    timeLab->setTextAlignment(ui::TextAlignment::Right);
    tipImage = ui::ImageView::create({kIconSize + 4, 7, 6, 6});
    tipImage->setBackgroundColor(ui::Color::rgb(240, 65, 52));
    tipImage->setCornerRadius(3.0);
    tipImage->setClipsToBounds(true);
    tipImage->setHidden(true);
    line = ui::View::create();
    line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    line->setHidden(true);
    const auto content = contentView();
    for (const auto& view :
         {std::static_pointer_cast<ui::View>(headImage), std::static_pointer_cast<ui::View>(primary),
          std::static_pointer_cast<ui::View>(minor), std::static_pointer_cast<ui::View>(timeLab),
          std::static_pointer_cast<ui::View>(tipImage), line})
        content->addSubview(view);
}

void FirstPageTableViewCell::fill(const NewMenuDO& notice) {
    tipImage->setHidden(!NoticeTables::isUnread(notice));
    const auto time = foundation::parseDate(notice.time.stringValue(), "yyyy-MM-dd HH:mm:ss");
    timeLab->setText(time ? ui::timeAgoText(*time) : std::string());
    primary->setText(notice.title.stringValue());
    minor->setText(notice.subTitle.stringValue());
    // Without an icon key there is nothing to fetch: the placeholder stays.
    const std::string key = notice.icon.stringValue();
    ImageDownloader::shared().setImage(
        headImage, key.empty() ? std::string() : foundation::format("%@%@", AppConfig::fileServer(), key),
        graphics::Image::named(kPlaceholder));
    setNeedsLayout();
}

void FirstPageTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    primary->setFrame({kTextLeft, 10, width - kTextLeft - kTimeWidth - 15, 22});
    timeLab->setFrame({width - kTimeWidth - 10, 10, kTimeWidth, 22});
    minor->setFrame({kTextLeft, 35, width - kTextLeft - 10, 20});
}

} // namespace school
