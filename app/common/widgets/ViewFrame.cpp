/*
 * Each setter copies the view's frame, changes one field and writes the whole frame back with
 * setFrame, so every other field keeps its value. The inline getters and the right/bottom setters
 * in the header are built on these.
 */
#include "common/widgets/ViewFrame.h"

namespace school {

void ViewFrame::setX(ui::View& v, double x) {
    ui::Rect f = v.frame();
    f.origin.x = x;
    v.setFrame(f);
}

void ViewFrame::setY(ui::View& v, double y) {
    ui::Rect f = v.frame();
    f.origin.y = y;
    v.setFrame(f);
}

void ViewFrame::setWidth(ui::View& v, double width) {
    ui::Rect f = v.frame();
    f.size.width = width;
    v.setFrame(f);
}

void ViewFrame::setHeight(ui::View& v, double height) {
    ui::Rect f = v.frame();
    f.size.height = height;
    v.setFrame(f);
}

void ViewFrame::setOrigin(ui::View& v, ui::Point origin) {
    ui::Rect f = v.frame();
    f.origin = origin;
    v.setFrame(f);
}

void ViewFrame::setSize(ui::View& v, ui::Size size) {
    ui::Rect f = v.frame();
    f.size = size;
    v.setFrame(f);
}

} // namespace school
