/*
 * A button keeps four per-state maps: titles, title colours, images and background images. Reads
 * fall back through lookup: exact state, then selected for a selected and highlighted state, then
 * normal. Each setter except setBackgroundImage calls refresh, which pushes the current title and
 * image into the two part views and adds them only once they have something to show.
 * layoutSubviews places image then title as one group inside the content rect, and sizeThatFits
 * measures the same group. draw paints only the background image; the parts draw themselves as
 * subviews.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/Painter.h"

#include <algorithm>

namespace ui {

Button::Button(ButtonType type, const Rect& frame)
    : Control(frame), m_type(type), m_titleLabel(Label::create()), m_imageView(ImageView::create()) {
    m_titleLabel->setFont(Font::systemFont(15));
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    m_titleLabel->setHidden(true);
    m_imageView->setHidden(true);
    m_imageView->setContentMode(ContentMode::Center);
    setOpaque(false);
}

// Example: with entries for Normal and Selected, the state Selected|Highlighted has no exact entry
// and gets Selected's value. Disabled|Selected gets Normal's, and an empty map gives nullopt.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state) const {
    if (auto it = values.find(state); it != values.end()) return it->second;
    if ((state & ControlState::Selected) && (state & ControlState::Highlighted))
        if (auto it = values.find(ControlState::Selected); it != values.end()) return it->second;
    if (auto it = values.find(ControlState::Normal); it != values.end()) return it->second;
    return std::nullopt;
}

// Passing nullopt removes the state's own entry, so that state falls back to the normal one again.
void Button::setTitle(std::optional<std::string> title, unsigned state) {
    if (title)
        m_titles[state] = std::move(*title);
    else
        m_titles.erase(state);
    refresh();
}

std::optional<std::string> Button::title(unsigned state) const {
    if (auto it = m_titles.find(state); it != m_titles.end()) return it->second;
    return std::nullopt;
}

std::string Button::currentTitle() const {
    return lookup(m_titles, state()).value_or("");
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    if (color)
        m_titleColors[state] = *color;
    else
        m_titleColors.erase(state);
    refresh();
}

// Without any stored colour, a Custom button is white in every state. Otherwise disabled is
// half-transparent gray, and any other state is the tint colour.
Color Button::titleColor(unsigned state) const {
    if (auto c = lookup(m_titleColors, state)) return *c;
    if (m_type == ButtonType::Custom) return Color::white();
    if (state & ControlState::Disabled) return Color::gray().withAlpha(0.5);
    return tintColor();
}

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    refresh();
}

std::shared_ptr<Image> Button::image(unsigned state) const {
    return lookup(m_images, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
}

std::shared_ptr<Image> Button::backgroundImage(unsigned state) const {
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
    m_contentInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    m_titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    m_imageInsets = insets;
    setNeedsLayout();
}

void Button::controlStateDidChange() {
    refresh();
}

void Button::refresh() {
    // The parts join the button on first use, so that a button without title or image has
    // no empty subviews in front of what screens add to it.
    const std::string title = currentTitle();
    m_titleLabel->setText(title);
    m_titleLabel->setTextColor(currentTitleColor());
    m_titleLabel->setHidden(title.empty());
    // A title label already added is not added again.
    if (!title.empty() && m_titleLabel->superview() != this) addSubview(m_titleLabel);
    auto img = currentImage();
    m_imageView->setImage(img);
    m_imageView->setHidden(!img);
    // The image goes in at index 0, behind the title and anything else already added.
    if (img && m_imageView->superview() != this) insertSubview(m_imageView, 0);
    setNeedsLayout();
}

void Button::layoutSubviews() {
    const Rect content = bounds().inset(m_contentInsets);
    auto img = currentImage();
    const Size imgSize = img ? img->size() : Size{0, 0};
    const std::string title = currentTitle();
    Size titleSize = title.empty() ? Size{0, 0} : m_titleLabel->sizeThatFits({0, 0});
    // The title may use only the width the image leaves. Example: content 100 wide, image 30 and
    // title 90 gives a title 70 wide; the label's TruncateMiddle shortens the text.
    titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imgSize.width));
    // Fill stretches the title over all the remaining width, even when its text is shorter.
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill && !title.empty())
        titleSize.width = std::max(0.0, content.width() - imgSize.width);

    const double group = imgSize.width + titleSize.width;
    // Centred example: content 0..100 wide, image 20 and title 50 give a group of 70. x0 = 50 − 35
    // = 15, so the image is at 15 and the title at 35.
    double x0 = content.midX() - group / 2;
    // Centred parts move by half the difference of their left and right insets; Left moves them by
    // the left inset, Right by minus the right inset.
    double (*dx)(const EdgeInsets&) = [](const EdgeInsets& e) { return (e.left - e.right) / 2; };
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill:
        x0 = content.minX();
        dx = [](const EdgeInsets& e) { return e.left; };
        break;
    case ContentHorizontalAlignment::Right:
        x0 = content.maxX() - group;
        dx = [](const EdgeInsets& e) { return -e.right; };
        break;
    default:
        break;
    }
    // Top and Fill align to the top plus the top inset. Bottom aligns to the bottom less the
    // height and the bottom inset. Centre example: content 0..40 and height 18 give y = 20 − 9 =
    // 11, shifted by half of top minus bottom.
    auto place = [&](double h, const EdgeInsets& e) {
        switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top:
            return content.minY() + e.top;
        case ContentVerticalAlignment::Bottom:
            return content.maxY() - h - e.bottom;
        case ContentVerticalAlignment::Fill:
            return content.minY() + e.top;
        default:
            return content.midY() - h / 2 + (e.top - e.bottom) / 2;
        }
    };
    // Under vertical Fill both parts take the whole content height, whatever their natural size.
    const bool fillV = contentVerticalAlignment() == ContentVerticalAlignment::Fill;
    const double imgH = fillV ? content.height() : imgSize.height;
    const double titleH = fillV ? content.height() : titleSize.height;
    m_imageView->setFrame({x0 + dx(m_imageInsets), place(imgH, m_imageInsets), imgSize.width, imgH});
    m_titleLabel->setFrame(
        {x0 + imgSize.width + dx(m_titleInsets), place(titleH, m_titleInsets), titleSize.width, titleH});
}

// The proposed size is ignored. Example: image 20×20, title 50×18, insets 5 all round give 80×30.
Size Button::sizeThatFits(Size) const {
    auto img = currentImage();
    const Size imgSize = img ? img->size() : Size{0, 0};
    const std::string title = currentTitle();
    const Size titleSize = title.empty() ? Size{0, 0} : m_titleLabel->sizeThatFits({0, 0});
    return {imgSize.width + titleSize.width + m_contentInsets.left + m_contentInsets.right,
            std::max(imgSize.height, titleSize.height) + m_contentInsets.top + m_contentInsets.bottom};
}

void Button::draw(graphics::Painter& painter) const {
    if (auto bg = currentBackgroundImage()) painter.drawImage(*bg, bounds());
}

// An empty title contributes no text, not an empty string.
std::vector<std::string> Button::texts() const {
    const std::string title = currentTitle();
    if (title.empty()) return {};
    return {title};
}

void Button::describeState(std::vector<std::string>& out) const {
    Control::describeState(out);
    if (auto img = currentImage(); img && !img->name().empty()) out.push_back("image=" + img->name());
}

// The title label and image view are the button's own parts; other subviews belong to whoever
// added them.
bool Button::isOwnPart(const View& subview) const {
    return &subview == m_titleLabel.get() || &subview == m_imageView.get();
}

} // namespace ui
