#pragma once

#include "platform/graphics/Color.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}

namespace ui {

// The title, pictures and badge of one tab. Observers hear every change with the name of
// the property that changed ("title", "image", "selectedImage", "badgeValue").
class TabBarItem {
public:
    using Observer = std::function<void(TabBarItem& item, const std::string& property)>;

    explicit TabBarItem(std::string title = {}, std::shared_ptr<graphics::Image> image = {},
                        std::shared_ptr<graphics::Image> selectedImage = {});

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    std::shared_ptr<graphics::Image> image() const { return m_image; }
    void setImage(std::shared_ptr<graphics::Image> image);
    std::shared_ptr<graphics::Image> selectedImage() const { return m_selectedImage; }
    void setSelectedImage(std::shared_ptr<graphics::Image> image);
    // No value: no badge. The empty text: a badge without text.
    const std::optional<std::string>& badgeValue() const { return m_badgeValue; }
    void setBadgeValue(std::optional<std::string> value);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The observer is dropped when its owner is gone.
    void addObserver(const std::shared_ptr<void>& owner, Observer observer);
    void removeObserver(const void* owner);

    // Title colours of every tab bar's own buttons, normal and selected.
    struct Appearance {
        graphics::Color titleColor = graphics::Color::rgb(146, 146, 146);
        graphics::Color selectedTitleColor = graphics::Color::rgb(0, 122, 255);
    };
    static Appearance& appearance();

private:
    void changed(const std::string& property);

    std::string m_title;
    std::shared_ptr<graphics::Image> m_image;
    std::shared_ptr<graphics::Image> m_selectedImage;
    std::optional<std::string> m_badgeValue;
    int m_tag = 0;
    bool m_enabled = true;
    struct Entry {
        const void* key;
        std::weak_ptr<void> owner;
        Observer observer;
    };
    std::vector<Entry> m_observers;
};

} // namespace ui
