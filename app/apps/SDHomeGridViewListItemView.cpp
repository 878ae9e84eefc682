/*
 * A single home-grid tile. create builds the cell under a shared owner and then wires in a
 * full-size button and a long-press recognizer, each reaching back through a weak reference so the
 * closures do not keep the cell alive. Taps and long presses are passed on to the two settable
 * callbacks, which stay empty until the grid assigns them. setItemModel fills in the button's
 * title and starts the icon download.
 */
#include "apps/SDHomeGridViewListItemView.h"

#include "apps/SDHomeGridViewListItemViewButton.h"
#include "common/images/ImageDownloader.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"

namespace school {

SDHomeGridViewListItemView::SDHomeGridViewListItemView(const ui::Rect& frame) : ui::View(frame) {}

// Construction and wiring are split; a cell made by the constructor alone has no button and no
// long press, so setItemModel then only stores the record.
std::shared_ptr<SDHomeGridViewListItemView> SDHomeGridViewListItemView::create(const ui::Rect& frame) {
    auto cell = std::make_shared<SDHomeGridViewListItemView>(frame);
    cell->initialization();
    return cell;
}

void SDHomeGridViewListItemView::initialization() {
    setBackgroundColor(ui::Color::white());
    std::weak_ptr<SDHomeGridViewListItemView> weak =
        std::static_pointer_cast<SDHomeGridViewListItemView>(shared());
    m_button = std::make_shared<SDHomeGridViewListItemViewButton>();
    // Both the target and the closure hold the cell weakly, so a tap that arrives after the cell
    // is gone does nothing.
    m_button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->buttonClicked();
    });
    addSubview(m_button);
    m_longPress = std::make_shared<ui::LongPressGestureRecognizer>();
    m_longPress->addTarget(weak, [weak](ui::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->itemLongPressed(r);
    });
    addGestureRecognizer(m_longPress);
}

void SDHomeGridViewListItemView::setItemModel(SDHomeGridItemModel model) {
    m_itemModel = std::move(model);
    // Without a button the record is kept, but nothing is shown.
    if (!m_button) return;
    const std::string title = m_itemModel.title.stringValue();
    // An empty title or picture leaves the button's current title or image as it was, so a record
    // lacking one keeps whatever an earlier record set.
    if (!title.empty()) m_button->setTitle(title, ui::ControlState::Normal);
    const std::string picture = m_itemModel.imageResString.stringValue();
    if (!picture.empty())
        ImageDownloader::shared().setImage(m_button, ui::ControlState::Normal, picture,
                                           graphics::Image::named(kPlaceholderImage),
                                           ImageOptions{.retryFailed = true, .highPriority = true});
}

bool SDHomeGridViewListItemView::buttonEnable() const {
    // False when there is no button.
    return m_button && m_button->isEnabled();
}

void SDHomeGridViewListItemView::setButtonEnable(bool enabled) {
    if (m_button) m_button->setEnabled(enabled);
}

void SDHomeGridViewListItemView::itemLongPressed(ui::GestureRecognizer& recognizer) {
    // With no callback set, the gesture is dropped.
    if (itemLongPressedOperationBlock) itemLongPressedOperationBlock(recognizer);
}

void SDHomeGridViewListItemView::buttonClicked() {
    if (buttonClickedOperationBlock) buttonClickedOperationBlock(*this);
}

void SDHomeGridViewListItemView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The button is sized to the whole cell, so the tap area matches the tile's bounds.
    if (m_button) m_button->setFrame(bounds());
}

} // namespace school
