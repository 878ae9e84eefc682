#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
    m_contentView = View::create(bounds());
    m_contentView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
}

void CollectionViewCell::didMoveToSuperview() {
    View::didMoveToSuperview();
    if (m_contentView->superview() != this) insertSubview(m_contentView, 0);
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    if (m_contentView->superview() != this && !weak_from_this().expired()) insertSubview(m_contentView, 0);
    m_contentView->setFrame(bounds());
}

void CollectionViewCell::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    if (m_selected) out.push_back("selected");
}

} // namespace ui
