/*
 * Holds one tab's title, pictures and badge and tells the observers after each setter; only
 * setTitle skips a value that has not changed. Observers are keyed by their owner's address and
 * hold the owner weakly.
 */
#include "platform/ui/TabBarItem.h"

#include "platform/core/Current.h"

#include <algorithm>

namespace ui {

TabBarItem::TabBarItem(std::string title, std::shared_ptr<graphics::Image> image,
                       std::shared_ptr<graphics::Image> selectedImage)
    : m_title(std::move(title)), m_image(std::move(image)), m_selectedImage(std::move(selectedImage)) {}

void TabBarItem::setTitle(std::string title) {
    if (title == m_title) return;
    m_title = std::move(title);
    changed("title");
}

void TabBarItem::setImage(std::shared_ptr<graphics::Image> image) {
    m_image = std::move(image);
    changed("image");
}

void TabBarItem::setSelectedImage(std::shared_ptr<graphics::Image> image) {
    m_selectedImage = std::move(image);
    changed("selectedImage");
}

void TabBarItem::setBadgeValue(std::optional<std::string> value) {
    m_badgeValue = std::move(value);
    changed("badgeValue");
}

void TabBarItem::addObserver(const std::shared_ptr<void>& owner, Observer observer) {
    m_observers.push_back({owner.get(), owner, std::move(observer)});
}

void TabBarItem::removeObserver(const void* owner) {
    // Removes every entry with this key, so an owner that was added twice leaves no entry.
    std::erase_if(m_observers, [owner](const Entry& e) { return e.key == owner; });
}

void TabBarItem::changed(const std::string& property) {
    // Entries whose owner is gone are pruned first. The copy is then walked so that observers can
    // change the list, and each entry is called only while its key is still registered and its
    // owner is alive.
    std::erase_if(m_observers, [](const Entry& e) { return e.owner.expired(); });
    // Observers may add or remove observers while being told.
    auto observers = m_observers;
    for (auto& entry : observers) {
        auto owner = entry.owner.lock();
        if (!owner) continue;
        const bool stillThere = std::any_of(m_observers.begin(), m_observers.end(),
                                            [&](const Entry& e) { return e.key == entry.key; });
        if (stillThere) entry.observer(*this, property);
    }
}

TabBarItem::Appearance& TabBarItem::appearance() {
    return core::Current<Appearance>::get();
}

} // namespace ui
