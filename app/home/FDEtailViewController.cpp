#include "home/FDEtailViewController.h"

#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "home/FirstPageTableViewCell.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

#include <limits>

namespace school {

namespace {

// Where the page's views sit under the navigation bar; only the two heights follow rules.
constexpr double kTop = 64;
constexpr double kHeadSize = 40;
constexpr double kTimeLeft = 60;
constexpr double kTimeHeight = 20;

} // namespace

void FDEtailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const foundation::Value& data = m_menu.msg["open"]["data"];
    setTitle(data["title"].stringValue());
    auto root = view();
    root->setBackgroundColor(ui::Color{1.0, 1.0, 1.0, 1.0});
    const ui::Size screen = ui::Screen::main().size();

    timeLb = ui::Label::create({kTimeLeft, kTop + 20, screen.width - kTimeLeft - 10, kTimeHeight});
    timeLb->setFont(ui::Font::systemFont(13));
    timeLb->setTextColor(ui::Color::rgb(153, 153, 153));
    // As stored, not as a time ago.
    timeLb->setText(m_menu.time.stringValue());

    const std::string subject = data["subject"].stringValue();
    const double titleWidth = screen.width - 20;
    m_titleHeight = graphics::TextLayout::boundingSize(subject, ui::Font::systemFont(kTitleFontSize),
                                                       {titleWidth, std::numeric_limits<float>::max()})
                        .height;
    titleLb = ui::Label::create({10, kTop + 10 + kHeadSize + 10, titleWidth, m_titleHeight});
    titleLb->setFont(ui::Font::systemFont(kTitleFontSize));
    titleLb->setNumberOfLines(0);
    titleLb->setLineBreakMode(ui::LineBreakMode::WordWrap);
    titleLb->setText(subject);

    headImage = ui::ImageView::create({10, kTop + 10, kHeadSize, kHeadSize});
    headImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    headImage->setClipsToBounds(true);
    const std::string key = m_menu.icon.stringValue();
    ImageDownloader::shared().setImage(
        headImage, key.empty() ? std::string() : foundation::format("%@%@", AppConfig::fileServer(), key),
        graphics::Image::named(FirstPageTableViewCell::kPlaceholder));

    // The content reaches 20 points past the screen's foot, however long it is: it scrolls
    // inside its view.
    m_textViewHeight = screen.height - timeLb->frame().y() - timeLb->frame().height() + 20;
    contentTextView =
        ui::TextView::create({5, titleLb->frame().maxY() + 5, screen.width - 10, m_textViewHeight});
    contentTextView->setEditable(false);
    contentTextView->setFont(ui::Font::systemFont(15));
    contentTextView->setText(data["content"].stringValue());

    for (const auto& v :
         {std::static_pointer_cast<ui::View>(headImage), std::static_pointer_cast<ui::View>(timeLb),
          std::static_pointer_cast<ui::View>(titleLb), std::static_pointer_cast<ui::View>(contentTextView)})
        root->addSubview(v);
}

} // namespace school
