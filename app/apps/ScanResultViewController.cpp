/*
 * Shows the scanned text in a wrapping label inside a scroll view that fills the view. viewDidLoad
 * builds the views, and viewDidAppear fills in the text and sizes the label and the scroll content
 * from it.
 */
#include "apps/ScanResultViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace school {

namespace {
constexpr double kLabelHeight = 50;
}

void ScanResultViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(kTitle);
    setEdgesForExtendedLayout(ui::RectEdge::None);
    // The label's width is the screen's, not the view's, and it is taken once at load.
    const double width = ui::Screen::main().size().width;
    m_scroller = std::make_shared<ui::ScrollView>(view()->bounds());
    m_scroller->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(m_scroller);
    m_labelScanText = ui::Label::create({0, 0, width, kLabelHeight});
    m_labelScanText->setNumberOfLines(0);
    m_labelScanText->setFont(ui::Font::systemFont(13));
    m_scroller->addSubview(m_labelScanText);
}

void ScanResultViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The text is read at appearance, so setStrScan must come before the screen shows; a later
    // change appears only when the screen shows again.
    m_labelScanText->setText(m_strScan);
    // At least the one line's height; a longer text grows the label and scrolls.
    const double width = m_labelScanText->frame().width();
    // A zero height asks for the wrapped height at this width: text needing 120 gives a 120-tall
    // label and content, while text needing 20 stays at 50.
    const double height = std::max(kLabelHeight, m_labelScanText->sizeThatFits({width, 0}).height);
    m_labelScanText->setFrame({0, 0, width, height});
    m_scroller->setContentSize({width, height});
}

} // namespace school
