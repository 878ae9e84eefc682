/*
 * Implements the machinery alerts and action sheets share. Titles are stored by index. presentOver
 * rebuilds one button per title, lets the subclass arrange them, then adds a dimming view and the
 * panel to the host between the will-present and did-present reports. A button touch goes through
 * pressButtonAtIndex, which reports the click, runs the handler and dismisses. Dismissal removes
 * the dimming view and the panel between the will-dismiss and did-dismiss reports. m_visible
 * guards both paths against repeats.
 */
#include "platform/ui/AlertPanel.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace ui {

AlertPanel::AlertPanel() = default;

AlertPanel::~AlertPanel() = default;

int AlertPanel::addButtonWithTitle(std::string title) {
    m_titles.push_back(std::move(title));
    // Indexes are positions in m_titles, starting at 0.
    return int(m_titles.size()) - 1;
}

std::string AlertPanel::buttonTitleAtIndex(int index) const {
    // An index out of range gives an empty title.
    if (index < 0 || index >= int(m_titles.size())) return {};
    return m_titles[index];
}

int AlertPanel::firstOtherButtonIndex() const {
    for (int i = 0; i < int(m_titles.size()); ++i) {
        // With cancel at 0 and no destructive button (-1), the result is 1. It is -1 when there
        // are no buttons, or when every button is cancel or destructive.
        if (i != m_cancelIndex && i != m_destructiveIndex) return i;
    }
    return -1;
}

std::shared_ptr<Button> AlertPanel::makeButton(int index) {
    auto button = std::make_shared<Button>();
    button->setTitle(m_titles[index]);
    const bool cancel = index == m_cancelIndex;
    // The destructive button gets red and every other button blue; only the cancel button gets the
    // bold font.
    button->setTitleColor(index == m_destructiveIndex ? Color::rgb(255, 59, 48) : Color::rgb(0, 122, 255));
    button->titleLabel()->setFont(cancel ? graphics::Font::boldSystemFont(17)
                                         : graphics::Font::systemFont(17));
    button->setTag(index);
    // The button's action holds the panel only weakly, so a panel's own buttons do not keep it
    // alive.
    std::weak_ptr<Responder> weak = weak_from_this();
    button->addAction(ControlEvent::TouchUpInside, [weak, index](Control&) {
        if (auto panel = std::dynamic_pointer_cast<AlertPanel>(weak.lock())) panel->pressButtonAtIndex(index);
    });
    return button;
}

void AlertPanel::presentOver(View& host) {
    // Presenting an already visible panel does nothing.
    if (m_visible) return;
    auto self = weak_from_this().lock();
    if (!self) return; // panels are owned by shared pointers
    // Buttons of an earlier showing are discarded and rebuilt, so titles added since then appear.
    for (auto& b : m_buttons)
        b->removeFromSuperview();
    m_buttons.clear();
    for (int i = 0; i < int(m_titles.size()); ++i) {
        m_buttons.push_back(makeButton(i));
        addSubview(m_buttons.back());
    }
    // Layout happens before the will-present report and before the panel enters the host.
    arrange(host.bounds().size);
    reportWillPresent();
    m_dimming = View::create(host.bounds());
    m_dimming->setBackgroundColor(Color::black().withAlpha(0.4));
    m_dimming->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // The dimming view goes in first, so the panel is added above it.
    host.addSubview(m_dimming);
    host.addSubview(std::static_pointer_cast<View>(self));
    m_visible = true;
    reportDidPresent();
}

void AlertPanel::pressButtonAtIndex(int index) {
    if (!m_visible || index < 0 || index >= int(m_titles.size())) return;
    // Keeps the panel alive while the delegate and the handler run, even if they drop every other
    // reference to it.
    auto keepAlive = weak_from_this().lock();
    reportClicked(index);
    if (m_onClick) {
        // The handler is run from a copy, so replacing m_onClick inside the call does not destroy
        // the function that is running.
        auto handler = m_onClick;
        handler(index);
    }
    dismissWithClickedButtonIndex(index, true);
}

void AlertPanel::dismissWithClickedButtonIndex(int index, bool /*animated*/) {
    if (!m_visible) return;
    auto keepAlive = weak_from_this().lock();
    reportWillDismiss(index);
    if (m_dimming) m_dimming->removeFromSuperview();
    m_dimming.reset();
    removeFromSuperview();
    m_visible = false;
    reportDidDismiss(index);
}

std::shared_ptr<AlertPanel> AlertPanel::frontmost(View& root) {
    // Climbs to the root of the tree, then scans the root's direct subviews from the topmost down;
    // a panel nested deeper is not found.
    View* top = root.window() ? static_cast<View*>(root.window()) : &root;
    while (top->superview())
        top = top->superview();
    const auto& subs = top->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto panel = std::dynamic_pointer_cast<AlertPanel>(*it);
        if (panel && panel->isVisible() && !panel->isHidden()) return panel;
    }
    return nullptr;
}

} // namespace ui
