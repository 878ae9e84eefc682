/*
 * Saves the cell's picture before the base layout runs and sets it back afterwards.
 */
#include "contacts/AddFndTableViewCell.h"

#include "platform/ui/ImageView.h"

namespace school {

void AddFndTableViewCell::layoutSubviews() {
    auto image = imageView()->image();
    ui::TableViewCell::layoutSubviews();
    imageView()->setImage(std::move(image));
}

} // namespace school
