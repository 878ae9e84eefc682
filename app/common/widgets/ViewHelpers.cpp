/*
 * Puts a shadow on a view, an empty footer on a table, and a cell's picture redrawn at a given
 * size. cellImageSize feeds the cell's current image back through cellImage, so it does nothing
 * without an image. cellImageRoundSize still rounds the image view even then.
 */
#include "common/widgets/ViewHelpers.h"

#include "common/widgets/GraphicsHelpers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace school {

void ViewHelpers::addShadowWithOffset(ui::View& view, ui::Size offset, double radius, const ui::Color& color,
                                      double opacity) {
    // The view layer keeps no shadow path of its own: a shadow is always that of the bounds.
    view.setShadowColor(color);
    view.setShadowOffset(offset);
    view.setShadowRadius(radius);
    view.setShadowOpacity(opacity);
    // Clipping would cut off the shadow, which falls outside the bounds.
    view.setClipsToBounds(false);
}

void ViewHelpers::cleanClear(ui::TableView& table) {
    table.setTableFooterView(std::make_shared<ui::View>());
}

void ViewHelpers::cellImage(ui::TableViewCell& cell, const std::shared_ptr<graphics::Image>& image,
                            ui::Size size) {
    // A null picture leaves the cell's current image in place.
    if (!image) return;
    cell.imageView()->setImage(ImageHelpers::redrawn(*image, size, ui::Screen::main().scale()));
}

void ViewHelpers::cellImageSize(ui::TableViewCell& cell, ui::Size size) {
    cellImage(cell, cell.imageView()->image(), size);
}

void ViewHelpers::cellImageRound(ui::TableViewCell& cell, const std::shared_ptr<graphics::Image>& image,
                                 ui::Size size) {
    cellImage(cell, image, size);
    // Half the width makes a circle only when the size is square.
    cell.imageView()->setCornerRadius(size.width / 2);
    cell.imageView()->setClipsToBounds(true);
}

void ViewHelpers::cellImageRoundSize(ui::TableViewCell& cell, ui::Size size) {
    cellImageRound(cell, cell.imageView()->image(), size);
}

} // namespace school
