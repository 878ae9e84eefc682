#pragma once

#include "platform/ui/Button.h"

namespace school {

// The whole face of a home grid tile: the app's icon in the middle band, its name below.
// The parts are placed from the button's own size, whatever its insets.
class SDHomeGridViewListItemViewButton : public ui::Button {
public:
    explicit SDHomeGridViewListItemViewButton(const ui::Rect& frame = {});

    // Square icon of 0.3 of the height, centred, 0.3 of the height from the top.
    ui::Rect imageRect() const;
    // The full width, from 0.6 of the height, 0.3 of the height tall.
    ui::Rect titleRect() const;

    void layoutSubviews() override;
    std::string className() const override { return "SDHomeGridViewListItemViewButton"; }
};

} // namespace school
