#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class ButtonType { Custom, System };

// A control with a title, an image and a background image per state. A state without
// its own value shows the normal state's (a selected and highlighted button first tries
// selected). The image stands left of the title; both are centred in the content rect
// (bounds less contentEdgeInsets) and then moved by their own insets.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom, const Rect& frame = {});
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom, const Rect& frame = {}) {
        return std::make_shared<Button>(type, frame);
    }

    ButtonType buttonType() const { return m_type; }

    void setTitle(std::optional<std::string> title, unsigned state = ControlState::Normal);
    std::optional<std::string> title(unsigned state) const;
    std::string currentTitle() const;
    void setTitleColor(std::optional<Color> color, unsigned state = ControlState::Normal);
    Color titleColor(unsigned state) const;
    Color currentTitleColor() const { return titleColor(state()); }
    void setImage(std::shared_ptr<Image> image, unsigned state = ControlState::Normal);
    std::shared_ptr<Image> image(unsigned state) const;
    std::shared_ptr<Image> currentImage() const { return image(state()); }
    void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = ControlState::Normal);
    std::shared_ptr<Image> backgroundImage(unsigned state) const;
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImage(state()); }

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(EdgeInsets insets);

    // The parts, made with the button; screens set fonts and frames on them.
    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "Button"; }
    std::vector<std::string> texts() const override;
    bool isOwnPart(const View& subview) const override;
    void describeState(std::vector<std::string>& out) const override;

protected:
    void controlStateDidChange() override;

private:
    template <class T> std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state) const;
    void refresh();

    ButtonType m_type;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, std::shared_ptr<Image>> m_images;
    std::map<unsigned, std::shared_ptr<Image>> m_backgroundImages;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
};

} // namespace ui
