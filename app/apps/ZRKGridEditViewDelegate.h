#pragma once

#include "platform/ui/ScrollView.h"

#include <memory>

namespace school {

class ZRKScrollGridEditView;
class ZRKScrollGridItem;

// What the editable grid tells its owner. The grid's scroll-view delegate is this object too:
// one owner hears the scrolling and the edits. Every call has a default that changes nothing,
// so an owner implements only what it cares about.
class ZRKGridEditViewDelegate : public ui::ScrollViewDelegate {
public:
    // False keeps the item: the delete button does nothing.
    virtual bool gridViewShouldRemoveItem(ZRKScrollGridEditView& /*grid*/,
                                          const std::shared_ptr<ZRKScrollGridItem>& /*item*/) {
        return true;
    }
    // The item's cell has gone from the grid.
    virtual void gridViewDidRemoveItem(ZRKScrollGridEditView& /*grid*/,
                                       const std::shared_ptr<ZRKScrollGridItem>& /*item*/) {}
    // The dragged item has taken the place of toItem.
    virtual void gridViewDidInsertItem(ZRKScrollGridEditView& /*grid*/,
                                       const std::shared_ptr<ZRKScrollGridItem>& /*item*/,
                                       const std::shared_ptr<ZRKScrollGridItem>& /*toItem*/) {}
};

} // namespace school
