#pragma once

#include "platform/graphics/Color.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace graphics {
class Image;
}

namespace ui {

class View;

// A button of a navigation bar: a title, an image or a view of the caller's own. Its
// action runs while its target lives (no target given: always).
class BarButtonItem {
public:
    enum class Style { Plain, Bordered, Done };
    using Action = std::function<void()>;

    static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style = Style::Plain,
                                                    std::weak_ptr<void> target = {}, Action action = {});
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<graphics::Image> image,
                                                    Style style = Style::Plain,
                                                    std::weak_ptr<void> target = {}, Action action = {});
    // The view is shown as it is, at its own size; it handles its own touches.
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::shared_ptr<graphics::Image> image() const { return m_image; }
    void setImage(std::shared_ptr<graphics::Image> image) { m_image = std::move(image); }
    std::shared_ptr<View> customView() const { return m_customView; }
    Style style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    std::optional<graphics::Color> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<graphics::Color> color) { m_tintColor = color; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void setTarget(std::weak_ptr<void> target, Action action);
    // What a tap on the item's button does.
    void press();

private:
    std::string m_title;
    std::shared_ptr<graphics::Image> m_image;
    std::shared_ptr<View> m_customView;
    Style m_style = Style::Plain;
    bool m_enabled = true;
    std::optional<graphics::Color> m_tintColor;
    int m_tag = 0;
    std::weak_ptr<void> m_target;
    bool m_hasTarget = false;
    Action m_action;
};

} // namespace ui
