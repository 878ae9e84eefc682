/*
 * Builds a cell whose content view is kept filling its bounds. Before reuse it clears selection
 * and highlight, and it adds "selected" to state dumps.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
    m_contentView = View::create(bounds());
    addSubview(m_contentView);
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::prepareForReuse() {
    // Goes through the virtual setters, so subclass overrides also see the reset.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    m_contentView->setFrame(bounds());
}

void CollectionViewCell::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    if (m_selected) out.push_back("selected");
}

} // namespace ui
