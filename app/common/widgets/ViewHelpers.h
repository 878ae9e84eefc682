#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {
class TableView;
class TableViewCell;
} // namespace ui

namespace school {

// Small view, table and cell helpers shared by the screens.
class ViewHelpers {
public:
    ViewHelpers() = delete;

    // A shadow of the view's bounds with that offset, radius, colour and opacity; the view
    // stops clipping to its bounds so that the shadow shows.
    static void addShadowWithOffset(ui::View& view, ui::Size offset, double radius, const ui::Color& color,
                                    double opacity);

    // An empty footer, so that no separator lines show below the last row.
    static void cleanClear(ui::TableView& table);

    // The picture redrawn at that size (at the screen's scale) as the cell's image; the
    // Size forms redraw the cell's current image, the Round forms also make the image view
    // a circle (corner radius half the width, clipped).
    static void cellImage(ui::TableViewCell& cell, const std::shared_ptr<graphics::Image>& image,
                          ui::Size size);
    static void cellImageSize(ui::TableViewCell& cell, ui::Size size);
    static void cellImageRound(ui::TableViewCell& cell, const std::shared_ptr<graphics::Image>& image,
                               ui::Size size);
    static void cellImageRoundSize(ui::TableViewCell& cell, ui::Size size);
};

} // namespace school
