#pragma once

#include "apps/ZRKGridEditViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace school {

class ZRKScrollGridEditView;

// The user's apps (the NewApp table) in the editable grid: a long press starts edit mode, in
// which tiles shake, can be dragged to another place or deleted from the grid. The table is
// not changed. No tab opens it; the terminal front end does ("open gridEdit").
class GridEditViewController : public ui::ViewController, public ZRKGridEditViewDelegate {
public:
    static constexpr const char* kTitle = "禾岚";

    void viewDidLoad() override;
    const std::shared_ptr<ZRKScrollGridEditView>& gridView() const { return m_gridView; }

private:
    std::shared_ptr<ZRKScrollGridEditView> m_gridView;
};

} // namespace school
