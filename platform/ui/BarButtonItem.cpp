/*
 * Three factories build an item of one kind each. Title and image items take their target and
 * action through setTarget; custom-view items get none. press runs the action only when the item
 * is enabled, an action is set, and any given target still lives.
 */
#include "platform/ui/BarButtonItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style,
                                                        std::weak_ptr<void> target, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_title = std::move(title);
    item->m_style = style;
    item->setTarget(std::move(target), std::move(action));
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<graphics::Image> image, Style style,
                                                        std::weak_ptr<void> target, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_image = std::move(image);
    item->m_style = style;
    item->setTarget(std::move(target), std::move(action));
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

void BarButtonItem::setTarget(std::weak_ptr<void> target, Action action) {
    // An empty weak pointer means "no target", not "a target that is gone".
    const std::weak_ptr<void> empty;
    // Neither pointer ordering before the other means the two share ownership with nothing, so the
    // pointer was never bound. A pointer whose object has died still had an owner, so it counts as
    // a target and blocks press later.
    m_hasTarget = target.owner_before(empty) || empty.owner_before(target);
    m_target = std::move(target);
    m_action = std::move(action);
}

void BarButtonItem::press() {
    if (!m_enabled || !m_action) return;
    // A bound target that has expired silences the item. An item with no target runs its action
    // unconditionally.
    if (m_hasTarget && m_target.expired()) return;
    auto action = m_action; // the action may replace the item's action
    action();
}

} // namespace ui
