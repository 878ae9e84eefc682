#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

// One item of a collection view; subclasses put their views into contentView.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(const Rect& frame = {});
    ~CollectionViewCell() override;

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    std::shared_ptr<View> contentView() const { return m_contentView; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // Called before the collection view hands the cell out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    std::string className() const override { return "CollectionViewCell"; }
    void describeState(std::vector<std::string>& out) const override;

private:
    friend class CollectionView;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    bool m_selected = false;
    bool m_highlighted = false;
};

} // namespace ui
