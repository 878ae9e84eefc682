/*
 * Draws one conversation row. build makes the fixed subviews once, and setCellFrame fills them
 * from a ChartCellFrame for each row: the time label, head, name, bubble text and send state.
 * layoutSubviews places the picture view or the voice bubble for picture ("1") and voice ("2")
 * rows; both are made lazily on first read and added to the cell itself. Taps on the picture, the
 * voice bubble or the resend button go to the delegate through weak references. A long press on
 * the bubble makes the cell first responder and opens a menu whose only action is Copy.
 */
#include "chat/ChartCell.h"

#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/MessageStore.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace school {

namespace {

double screenWidth() {
    return ui::Screen::main().size().width;
}

// Picture names are "ic_sound<side><frame>.png", where side is 0 for own and 1 for others'
// messages. Frame 0 is the still picture and frames 1 to 3 are the animation, so side 1, frame 2
// gives "ic_sound12.png".
std::shared_ptr<graphics::Image> soundPicture(int side, int frame) {
    return graphics::Image::named(foundation::format("ic_sound%d%d.png", side, frame));
}

} // namespace

// build runs after make_shared because it calls shared() to hand weak references to the content
// view and the targets, and inside the constructor no owning pointer exists yet.
std::shared_ptr<ChartCell> ChartCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<ChartCell>(Made{}, reuseIdentifier);
    cell->build();
    return cell;
}

ChartCell::ChartCell(Made, const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {}

ChartCell::~ChartCell() {
    // Drops the menu observers added in chartContentViewLongPress; this is skipped when the
    // destroying thread has no current run loop.
    if (core::RunLoop::currentOrNull()) foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void ChartCell::build() {
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());

    icon = ui::ImageView::create();
    icon->setUserInteractionEnabled(false);
    contentView()->addSubview(icon);

    chartView = std::make_shared<ChartContentView>();
    chartView->setDelegate(std::static_pointer_cast<ChartCell>(shared()));

    xmLabel = ui::Label::create();
    xmLabel->setTextColor(ui::Color::darkGray());
    xmLabel->setBackgroundColor(ui::Color::clear());
    xmLabel->setFont(graphics::Font::systemFont(12));
    xmLabel->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(chartView);
    contentView()->addSubview(xmLabel);

    lastTime = ui::Label::create();
    lastTime->setBackgroundColor(ui::Color::rgb(189, 189, 189));
    lastTime->setCornerRadius(3);
    lastTime->setClipsToBounds(true);
    lastTime->setTextColor(ui::Color::white());
    lastTime->setFont(graphics::Font::systemFont(10));
    lastTime->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(lastTime);

    active = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    active->setHidesWhenStopped(true);
    active->setColor(ui::Color::lightGray());
    contentView()->addSubview(active);

    repeatBtn = ui::Button::create(ui::ButtonType::Custom);
    repeatBtn->setBackgroundImage(graphics::Image::named(kResendPicture));
    // The button's target and its lambda hold the cell weakly, so a press that arrives after the
    // cell is gone does nothing.
    std::weak_ptr<ChartCell> weak = std::static_pointer_cast<ChartCell>(shared());
    repeatBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->repeatBtnClick();
    });
    contentView()->addSubview(repeatBtn);
}

// Made at 60×80; layoutSubviews gives it its real frame. Its tap opens the picture full screen.
std::shared_ptr<ui::ImageView> ChartCell::chartImageView() {
    if (m_chartImageView) return m_chartImageView;
    m_chartImageView = ui::ImageView::create({0, 0, 60, 80});
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<ChartCell> weak = std::static_pointer_cast<ChartCell>(shared());
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->magnifyImage();
    });
    m_chartImageView->addGestureRecognizer(tap);
    addSubview(m_chartImageView);
    return m_chartImageView;
}

// Created together with its sound icon and length label, so that wavImageView and wavTime, which
// call this first, never return null.
std::shared_ptr<ui::View> ChartCell::wavView() {
    if (m_wavView) return m_wavView;
    m_wavView = ui::View::create({0, 5, 80, 40});
    m_wavView->setBackgroundColor(ui::Color::clear());
    m_wavImageView = ui::ImageView::create();
    m_wavImageView->setCornerRadius(5);
    m_wavImageView->setClipsToBounds(true);
    m_wavTime = ui::Label::create();
    m_wavTime->setFont(graphics::Font::systemFont(11));
    m_wavTime->setBackgroundColor(ui::Color::clear());
    m_wavView->addSubview(m_wavImageView);
    m_wavView->addSubview(m_wavTime);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<ChartCell> weak = std::static_pointer_cast<ChartCell>(shared());
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->play();
    });
    m_wavView->addGestureRecognizer(tap);
    addSubview(m_wavView);
    return m_wavView;
}

std::shared_ptr<ui::ImageView> ChartCell::wavImageView() {
    wavView();
    return m_wavImageView;
}

std::shared_ptr<ui::Label> ChartCell::wavTime() {
    wavView();
    return m_wavTime;
}

void ChartCell::setCellFrame(std::shared_ptr<ChartCellFrame> frame) {
    m_cellFrame = std::move(frame);
    // With no frame or no message the cell keeps whatever it showed before.
    if (!m_cellFrame || !m_cellFrame->chartMessage()) return;
    const ChartCellFrame& f = *m_cellFrame;
    const std::shared_ptr<ChartMessage>& message = f.chartMessage();
    const ChartMessage& m = *message;
    const double w = screenWidth();
    msgId = m.msgId;

    lastTime->setText(m.showTime);
    // The head is moved down by the shown label's height; when there is no time text the label's
    // frame is zero and nothing is added.
    placeTimeLabel();

    // Before the bubble's frame: its layout reads the message's side.
    chartView->setChartMessage(message);

    const double timeHeight = lastTime->frame().height();
    icon->setFrame({f.iconRect.x(), f.iconRect.y() + timeHeight, f.iconRect.width(), f.iconRect.height()});
    const double iconY = icon->frame().y();
    // Spinner and resend position: a sixteenth of the screen width left of the bubble and 20 below
    // the head's top. With w 320 and a bubble x of 100, it is (80, iconY + 20).
    const ui::Point statePoint{f.chartViewRect.x() - w / 16, iconY + 20};

    const auto state = sendStateOf(f.isSuccess);
    if (state == SendState::Sending) {
        repeatBtn->setHidden(true);
        active->startAnimating();
    } else if (state == SendState::Sent) {
        active->stopAnimating();
        repeatBtn->setHidden(true);
    } else if (state == SendState::Failed) {
        active->stopAnimating();
        // The resend button is sized 20×20 and centred on statePoint.
        repeatBtn->setHidden(false);
        repeatBtn->setFrame({0, 0, 20, 20});
        repeatBtn->setCenter(statePoint);
    } else {
        active->stopAnimating();
        repeatBtn->setHidden(true);
        repeatBtn->setFrame({});
    }

    // Own messages (1) take the current user's head picture, and others' (0) are downloaded from
    // the file server with a placeholder. Any other type keeps the previous image of a reused
    // cell.
    if (m.messageType == 1) {
        icon->setImage(Util::getCurrentUserInfo()->iconImageView()->image());
    } else if (m.messageType == 0) {
        ImageOptions options;
        options.retryFailed = true;
        options.highPriority = true;
        ImageDownloader::shared().setImage(icon, foundation::format("%@%@", AppConfig::fileServer(), m.icon),
                                           graphics::Image::named(kHeadPlaceholder), options);
    }

    // In a group, another person's bubble is lowered 18 to leave room for the name label above it.
    const bool othersInGroup = m.messageType == 0 && m.destType == "1";
    chartView->setFrame({f.chartViewRect.x(), iconY + (othersInGroup ? 18 : 0), f.chartViewRect.width(),
                         f.chartViewRect.height() - 12});
    // Chooses the bubble picture from the message just set on chartView.
    setBubbleBackground();
    active->setCenter(statePoint);
    chartView->contentLabel()->setText(m.content);

    const double iconX = icon->frame().x();
    // The name sits 55 right of the head. With iconX 5 on a 320 screen, it is at x 60 and 270
    // wide.
    xmLabel->setFrame({iconX + 55, iconY, w - iconX - 45, 15});
    xmLabel->setText(m.xm);
    setNeedsLayout();
}

void ChartCell::placeTimeLabel() {
    // An empty text or a missing frame gives a zero frame, so the label takes no height.
    if (lastTime->text().empty() || !m_cellFrame) {
        lastTime->setFrame({});
        return;
    }
    const double w = std::trunc(m_cellFrame->lastTime.width);
    const double h = std::trunc(m_cellFrame->lastTime.height);
    // Centred horizontally 5 from the top, using the measured size truncated to whole points. With
    // bounds 320 and a width of 80.6, the frame is 80 wide at x 120.
    lastTime->setFrame({bounds().width() / 2 - w / 2, 5, w, h});
}

void ChartCell::setBubbleBackground() {
    const auto& message = chartView->chartMessage();
    // A missing message or an unknown side leaves picture null, which clears the bubble's
    // background.
    const int side = message ? message->messageType : -1;
    std::shared_ptr<graphics::Image> picture;
    if (side == 0)
        picture = graphics::Image::named(kBubbleOthers)->stretchable(20, 15);
    else if (side == 1)
        picture = graphics::Image::named(kBubbleMine)->stretchable(12, 15);
    chartView->backImageView()->setImage(picture);
}

void ChartCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Done again at each layout because the centring depends on the cell's current bounds width.
    placeTimeLabel();
    if (!m_cellFrame || !m_cellFrame->chartMessage()) return;
    const ChartMessage& m = *m_cellFrame->chartMessage();
    const double w = screenWidth();
    // Picture sizes scale with the screen against a 320-wide base. On a 375 screen s is 1.171875,
    // so an own picture is 70.3 wide at x 375 − 70.3 − 60 = 244.7.
    const double s = w / 320.0;
    const double y = chartView->frame().y();

    if (m_cellFrame->chartCellMsgType == "1") {
        auto picture = chartImageView();
        picture->setBorderWidth(2);
        picture->setClipsToBounds(true);
        picture->setCornerRadius(5);
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setUserInteractionEnabled(true);
        // The text bubble is hidden for picture and voice rows and never shown again here. This
        // relies on a cell keeping its kind for life.
        chartView->setHidden(true);
        if (m.messageType == 1) {
            picture->setFrame({w - s * 60 - 60, y, s * 60, s * 70});
            picture->setBorderColor(ownMediaGreen());
        } else if (m.messageType == 0) {
            picture->setFrame({60, y, s * 60, s * 70});
            picture->setBorderColor(ui::Color::white());
        }
    } else if (m_cellFrame->chartCellMsgType == "2") {
        chartView->setHidden(true);
        auto bubble = wavView();
        // For own voice the icon fills the right half and the length label stands right-aligned on
        // the left; for others' it is mirrored.
        if (m.messageType == 1) {
            bubble->setFrame({w - 140, y, 80, 40});
            m_wavImageView->setFrame({40, 5, 40, 35});
            m_wavImageView->setImage(soundPicture(0, 0));
            m_wavImageView->setBackgroundColor(ownMediaGreen());
            m_wavTime->setFrame({0, 5, 30, 30});
            m_wavTime->setTextAlignment(ui::TextAlignment::Right);
        } else if (m.messageType == 0) {
            bubble->setFrame({60, y, 80, 40});
            m_wavImageView->setFrame({0, 5, 40, 35});
            m_wavImageView->setImage(soundPicture(1, 0));
            m_wavImageView->setBackgroundColor(ui::Color::white());
            m_wavTime->setFrame({50, 5, 30, 30});
            m_wavTime->setTextAlignment(ui::TextAlignment::Left);
        }
        // time is the length text set by the window before layout.
        m_wavTime->setText(time);
    }
}

void ChartCell::startAnimation() {
    auto view = wavImageView();
    const bool own =
        m_cellFrame && m_cellFrame->chartMessage() && m_cellFrame->chartMessage()->messageType == 1;
    // Own messages use the side-0 pictures and the green background; others use side 1 and white.
    const int side = own ? 0 : 1;
    view->setImage(soundPicture(side, 0));
    view->setAnimationImages({soundPicture(side, 1), soundPicture(side, 2), soundPicture(side, 3)});
    view->setBackgroundColor(own ? ownMediaGreen() : ui::Color::white());
    view->setAnimationDuration(1.0);
    view->setAnimationRepeatCount(0);
    view->startAnimating();
}

void ChartCell::magnifyImage() {
    if (!m_cellFrame || !m_cellFrame->chartMessage()) return;
    // The full-size address is the file server joined with the message content.
    const std::string url =
        foundation::format("%@%@", AppConfig::fileServer(), m_cellFrame->chartMessage()->content);
    if (auto d = delegate()) d->imageFullScreem(chartImageView(), url);
}

void ChartCell::play() {
    // Only voice rows pass their content, a file key or recording stamp, to the delegate.
    if (!m_cellFrame || m_cellFrame->chartCellMsgType != "2" || !m_cellFrame->chartMessage()) return;
    if (auto d = delegate()) d->chartCell(*this, m_cellFrame->chartMessage()->content);
}

void ChartCell::repeatBtnClick() {
    if (auto d = delegate()) d->repeatActionWith(idx);
}

void ChartCell::chartContentViewLongPress(ChartContentView& view, const std::string& content) {
    // The cell must be first responder for the menu to offer its Copy action.
    becomeFirstResponder();
    auto& menu = ui::MenuController::shared();
    menu.setTargetRect(view.frame(), shared());
    menu.setMenuVisible(true, true);

    // One observation of each, however often the menu opens.
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Removing before adding keeps a single observer of each kind, however often the menu opens.
    center.removeObserver(this, ui::kMenuControllerWillShowMenuNotification);
    center.removeObserver(this, ui::kMenuControllerWillHideMenuNotification);
    std::weak_ptr<ChartCell> weak = std::static_pointer_cast<ChartCell>(shared());
    center.addObserver(shared(), ui::kMenuControllerWillShowMenuNotification,
                       [weak](const foundation::Notification& note) {
                           if (auto self = weak.lock()) self->menuShow(note);
                       });
    center.addObserver(shared(), ui::kMenuControllerWillHideMenuNotification,
                       [weak](const foundation::Notification& note) {
                           if (auto self = weak.lock()) self->menuHide(note);
                       });

    // Kept for copy() and for menuHide, which drops the bubble again.
    contentStr = content;
    currentChartView = std::static_pointer_cast<ChartContentView>(view.shared());
}

// Short taps on the bubble are ignored.
void ChartCell::chartContentViewTapPress(ChartContentView&, const std::string&) {}

void ChartCell::copy() {
    ui::Pasteboard::general().setString(contentStr);
}

void ChartCell::menuShow(const foundation::Notification&) {
    // Reapplies the side's bubble picture when the menu opens and when it closes.
    setBubbleBackground();
}

void ChartCell::menuHide(const foundation::Notification&) {
    setBubbleBackground();
    currentChartView.reset();
    resignFirstResponder();
}

} // namespace school
