#pragma once

#include "home/NewMenuDO.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
class TextView;
} // namespace ui

namespace school {

// A notice shown as text (the UI key "common.viewText"): its icon, its time as stored, its
// subject as a heading that grows with its lines, and its content below; the payload's
// title names the page. The caller gives the notice before the page is pushed: it is read
// once, when the view loads.
class FDEtailViewController : public ui::ViewController {
public:
    static constexpr double kTitleFontSize = 18;

    void setMenu(NewMenuDO menu) { m_menu = std::move(menu); }
    const NewMenuDO& menu() const { return m_menu; }

    void viewDidLoad() override;

    std::shared_ptr<ui::ImageView> headImage;
    std::shared_ptr<ui::Label> timeLb;
    std::shared_ptr<ui::Label> titleLb;
    std::shared_ptr<ui::TextView> contentTextView;
    // The heights the text decides: the heading's, measured; the content's, from the screen.
    double titleHeight() const { return m_titleHeight; }
    double textViewHeight() const { return m_textViewHeight; }

private:
    NewMenuDO m_menu;
    double m_titleHeight = 0;
    double m_textViewHeight = 0;
};

} // namespace school
