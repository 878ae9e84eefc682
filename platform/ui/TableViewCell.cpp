/*
 * Builds a table row: a white view holding a content view, two hairline separators, an optional
 * accessory at the right edge, optional background views and a delete button that slides in from
 * the right. The text label, detail label and image view are made only on first access, placed
 * inside the content view, and positioned by layoutStandardViews according to the cell's style.
 * layoutSubviews places everything else first and then lays out the standard views inside the
 * content view's resulting bounds. Selection and highlight put a selected background beneath the
 * content view and highlight the labels and image. setSeparators chooses which hairlines show and
 * the bottom one's left inset; prepareForReuse clears selection, highlight and the delete button.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

namespace {

// The standard accessories: a grey chevron, or a check mark in the tint colour.
class AccessoryGlyph : public View {
public:
    AccessoryGlyph(TableViewCellAccessoryType type, const Rect& frame) : View(frame), m_type(type) {
        // Interaction is turned off so that touches on the glyph reach the cell under it.
        setUserInteractionEnabled(false);
    }
    void draw(graphics::Painter& painter) const override {
        const Rect b = bounds();
        if (m_type == TableViewCellAccessoryType::Checkmark) {
            const Color c = tintColor();
            // Checkmark: one stroke from the middle of the left edge down to 40% across at the
            // bottom, then one up to the top right. For the 14x11 frame that is (1,5.5) to
            // (5.6,10) to (13,1).
            painter.drawLine({b.minX() + 1, b.midY()}, {b.minX() + b.width() * 0.4, b.maxY() - 1}, c, 2);
            painter.drawLine({b.minX() + b.width() * 0.4, b.maxY() - 1}, {b.maxX() - 1, b.minY() + 1}, c, 2);
        } else {
            const Color c = Color::rgb(199, 199, 204);
            // Chevron: from the top left to the middle of the right edge and back to the bottom
            // left. For the 8x13 frame that is (1,1) to (7,6.5) to (1,12).
            painter.drawLine({b.minX() + 1, b.minY() + 1}, {b.maxX() - 1, b.midY()}, c, 2);
            painter.drawLine({b.maxX() - 1, b.midY()}, {b.minX() + 1, b.maxY() - 1}, c, 2);
        }
    }
    std::string className() const override { return "TableViewCellAccessory"; }

private:
    TableViewCellAccessoryType m_type;
};

std::shared_ptr<View> makeLine() {
    auto line = View::create();
    line->setUserInteractionEnabled(false);
    // Each line starts hidden until setSeparators shows it; its frame is set in layoutSubviews.
    line->setHidden(true);
    return line;
}

} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    m_contentView = View::create(bounds());
    m_bottomSeparator = makeLine();
    m_topSeparator = makeLine();
    addSubview(m_contentView);
    addSubview(m_bottomSeparator);
    addSubview(m_topSeparator);
}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        // In Value2 the title becomes a small bold blue right-aligned label, because
        // layoutStandardViews gives it a fixed 76-point column.
        if (m_style == TableViewCellStyle::Value2) {
            m_textLabel->setFont(graphics::Font::boldSystemFont(12));
            m_textLabel->setTextColor(Color::rgb(0, 122, 255));
            m_textLabel->setTextAlignment(graphics::TextAlignment::Right);
        } else {
            m_textLabel->setFont(graphics::Font::systemFont(17));
        }
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // The Default style has no detail label, so every call returns null for it.
    if (m_style == TableViewCellStyle::Default) return nullptr;
    if (!m_detailLabel) {
        m_detailLabel = std::make_shared<Label>();
        switch (m_style) {
        case TableViewCellStyle::Value1:
            m_detailLabel->setFont(graphics::Font::systemFont(17));
            m_detailLabel->setTextColor(Color::rgb(142, 142, 147));
            m_detailLabel->setTextAlignment(graphics::TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            m_detailLabel->setFont(graphics::Font::systemFont(12));
            break;
        default:
            m_detailLabel->setFont(graphics::Font::systemFont(12));
            break;
        }
        m_contentView->addSubview(m_detailLabel);
        setNeedsLayout();
    }
    return m_detailLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        // Index 0 keeps the image beneath any labels already in the content view.
        m_contentView->insertSubview(m_imageView, 0);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    // Setting the same type again returns early, so the glyph is not rebuilt.
    if (type == m_accessoryType) return;
    m_accessoryType = type;
    if (m_standardAccessory) m_standardAccessory->removeFromSuperview();
    m_standardAccessory.reset();
    if (type == TableViewCellAccessoryType::DisclosureIndicator) {
        m_standardAccessory = std::make_shared<AccessoryGlyph>(type, Rect(0, 0, 8, 13));
    } else if (type == TableViewCellAccessoryType::Checkmark) {
        m_standardAccessory = std::make_shared<AccessoryGlyph>(type, Rect(0, 0, 14, 11));
    } else if (type != TableViewCellAccessoryType::None) {
        m_standardAccessory = std::make_shared<AccessoryGlyph>(
            TableViewCellAccessoryType::DisclosureIndicator, Rect(0, 0, 8, 13));
    }
    // The standard glyph is attached only when no custom accessory view is set; otherwise it waits
    // for setAccessoryView(nullptr) to add it back.
    if (m_standardAccessory && !m_accessoryView && m_contentView->superview() == this)
        addSubview(m_standardAccessory);
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // A custom view replaces the standard glyph on screen. The glyph object is kept, so clearing
    // the view to null shows the glyph again.
    if (m_accessoryView) m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_standardAccessory) m_standardAccessory->removeFromSuperview();
    if (m_accessoryView) {
        addSubview(m_accessoryView);
    } else if (m_standardAccessory) {
        addSubview(m_standardAccessory);
    }
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (m_backgroundView) m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 puts the background behind every other subview.
    if (m_backgroundView) insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (m_selectedBackgroundView) m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    updateSelectionLook();
}

void TableViewCell::setSelected(bool selected, bool /*animated*/) {
    m_selected = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/) {
    m_highlighted = highlighted;
    updateSelectionLook();
}

void TableViewCell::updateSelectionLook() {
    // A selected background shows when the cell is selected or highlighted, unless the selection
    // style is None.
    const bool show = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    std::shared_ptr<View> wanted = m_selectedBackgroundView;
    // The grey default is made once, lazily, and only when no custom selected background is set.
    if (!wanted && show) {
        if (!m_defaultSelectedBackground) {
            m_defaultSelectedBackground = View::create();
            m_defaultSelectedBackground->setBackgroundColor(Color::rgb(217, 217, 217));
            m_defaultSelectedBackground->setUserInteractionEnabled(false);
        }
        wanted = m_defaultSelectedBackground;
    }
    // Removes whichever of the two backgrounds is not wanted, or both when nothing should show,
    // but only while it is still a subview of this cell.
    for (auto& v : {m_selectedBackgroundView, m_defaultSelectedBackground}) {
        if (v && (v != wanted || !show) && v->superview() == this) v->removeFromSuperview();
    }
    if (show && wanted && wanted->superview() != this) {
        // The frame is set here because no layout pass may follow. Placing the view below the
        // content view keeps the labels drawn over it.
        wanted->setFrame(bounds());
        insertSubviewBelow(wanted, m_contentView.get());
    }
    if (m_textLabel) m_textLabel->setHighlighted(show);
    if (m_detailLabel) m_detailLabel->setHighlighted(show);
    if (m_imageView) m_imageView->setHighlighted(show);
}

void TableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
    hideDeleteConfirmation();
}

void TableViewCell::showDeleteConfirmation(std::shared_ptr<Button> button) {
    // Any earlier button is removed first. The immediate layout moves the content aside at once.
    hideDeleteConfirmation();
    m_deleteButton = std::move(button);
    addSubview(m_deleteButton);
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
    if (!m_deleteButton) return;
    m_deleteButton->removeFromSuperview();
    m_deleteButton.reset();
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::setSeparators(bool bottom, double bottomInset, bool top, const Color& color) {
    m_bottomSeparator->setHidden(!bottom);
    m_topSeparator->setHidden(!top);
    m_bottomSeparator->setBackgroundColor(color);
    m_topSeparator->setBackgroundColor(color);
    m_separatorInset.left = bottomInset;
    setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    // shift is the delete button's width. The content and accessory move left by it and the button
    // fills the freed strip at the right edge. Example: at width 320 with a 74-wide button, the
    // button sits at x 246 and the content at x -74.
    const double shift = m_deleteButton ? m_deleteButton->frame().width() : 0;
    if (m_backgroundView) m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView) m_selectedBackgroundView->setFrame(b);
    if (m_defaultSelectedBackground) m_defaultSelectedBackground->setFrame(b);

    double contentWidth = b.width();
    if (auto accessory = m_accessoryView ? m_accessoryView : m_standardAccessory) {
        const Size s = accessory->frame().size;
        accessory->setFrame(
            {b.width() - 15 - s.width - shift, (b.height() - s.height) / 2, s.width, s.height});
        // A custom accessory leaves the content its width plus 23 less, its 15-point right margin
        // and an 8-point gap; for example, a 30-wide view in a 320 cell leaves 267. The standard
        // glyph reserves kAccessoryWidth.
        contentWidth = m_accessoryView ? b.width() - s.width - 23 : b.width() - kAccessoryWidth;
    }
    m_contentView->setFrame({-shift, 0, std::max(0.0, contentWidth), b.height()});
    if (m_deleteButton) m_deleteButton->setFrame({b.width() - shift, 0, shift, b.height()});

    const double left = m_separatorInset.left;
    // The bottom hairline is 0.5 tall, runs from the left inset to the width minus the right
    // inset, and is clamped at zero width. The top hairline spans the full width.
    m_bottomSeparator->setFrame(
        {left, b.height() - 0.5, std::max(0.0, b.width() - left - m_separatorInset.right), 0.5});
    m_topSeparator->setFrame({0, 0, b.width(), 0.5});
    // Raising the separators on every layout keeps later subviews, such as the delete button or an
    // accessory, from covering them.
    bringSubviewToFront(m_bottomSeparator.get());
    bringSubviewToFront(m_topSeparator.get());

    layoutStandardViews(m_contentView->bounds());
}

void TableViewCell::layoutStandardViews(const Rect& content) {
    const double w = content.width(), h = content.height();
    double x = 15;
    if (m_imageView && m_imageView->image()) {
        Size s = m_imageView->image()->size();
        // The image is only ever scaled down, to the content height, keeping its aspect ratio.
        // Example: a 60x88 image in a 44-high cell becomes 30x44, and the text then starts at 15 +
        // 30 + 15 = 60.
        if (s.height > h && s.height > 0) s = {s.width * h / s.height, h};
        m_imageView->setFrame({15, (h - s.height) / 2, s.width, s.height});
        x = 15 + s.width + 15;
    }
    // In Subtitle, a detail label with empty text takes no height, so the title alone is centred.
    const bool hasDetail = m_detailLabel && !m_detailLabel->text().empty();
    switch (m_style) {
    case TableViewCellStyle::Default:
        if (m_textLabel) m_textLabel->setFrame({x, 0, std::max(0.0, w - x - 15), h});
        break;
    case TableViewCellStyle::Value1: {
        double dw = 0;
        if (m_detailLabel) {
            // Value1: the detail hugs the right margin at its fitting width, capped at the room
            // left after x and the 15-point margin. The title gets what remains, less an 8-point
            // gap when a detail is present.
            dw = std::min(m_detailLabel->sizeThatFits({w, h}).width, std::max(0.0, w - x - 15));
            m_detailLabel->setFrame({w - 15 - dw, 0, dw, h});
        }
        if (m_textLabel) {
            const double room = std::max(0.0, w - x - 15 - (dw > 0 ? dw + 8 : 0));
            m_textLabel->setFrame({x, 0, std::min(m_textLabel->sizeThatFits({room, h}).width, room), h});
        }
        break;
    }
    case TableViewCellStyle::Value2:
        // Value2 uses fixed columns: the title from 15 to 91 and the detail from 97 to the right
        // margin.
        if (m_textLabel) m_textLabel->setFrame({15, 0, 76, h});
        if (m_detailLabel) m_detailLabel->setFrame({97, 0, std::max(0.0, w - 97 - 15), h});
        break;
    case TableViewCellStyle::Subtitle: {
        const double room = std::max(0.0, w - x - 15);
        const double th = m_textLabel ? m_textLabel->sizeThatFits({room, h}).height : 0;
        const double dh = hasDetail ? m_detailLabel->sizeThatFits({room, h}).height : 0;
        // Subtitle stacks the title over the detail and centres the pair vertically. Example: h
        // 44, th 20 and dh 15 give a top of 4.5 and a detail starting at 24.5.
        const double top = (h - th - dh) / 2;
        if (m_textLabel) m_textLabel->setFrame({x, top, room, th});
        if (m_detailLabel) m_detailLabel->setFrame({x, top + th, room, dh});
        break;
    }
    }
}

void TableViewCell::describeState(std::vector<std::string>& out) const {
    // Appends state words after the base view's; the DetailDisclosureButton and DetailButton types
    // are both reported as "accessory=detail".
    View::describeState(out);
    if (m_selected) out.push_back("selected");
    if (m_highlighted) out.push_back("highlighted");
    switch (m_accessoryType) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        out.push_back("accessory=disclosure");
        break;
    case TableViewCellAccessoryType::Checkmark:
        out.push_back("accessory=checkmark");
        break;
    case TableViewCellAccessoryType::DetailDisclosureButton:
    case TableViewCellAccessoryType::DetailButton:
        out.push_back("accessory=detail");
        break;
    case TableViewCellAccessoryType::None:
        break;
    }
}

} // namespace ui
