#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewCell.h"

#include <memory>

namespace graphics {
class Image;
}
namespace ui {
class Button;
class ImageView;
struct IndexPath;
} // namespace ui

namespace school {

// One page of the new-feature pager: its picture over the whole cell and, on the last page
// only, the start button that leads on to the log-in screen.
class DRNewFeatureCell : public ui::CollectionViewCell {
public:
    // Made on first read; the cell's views own them.
    std::shared_ptr<ui::ImageView> imageView();
    std::shared_ptr<ui::Button> startButton();

    void layoutSubviews() override;
    void setImage(std::shared_ptr<graphics::Image> image);
    const std::shared_ptr<graphics::Image>& image() const { return m_image; }
    // The start button shows on the last page only.
    void setIndexPath(const ui::IndexPath& indexPath, int count);
    // Starts the version check and puts the log-in screen in a new navigation stack at the
    // root of the application's window.
    void start();

    // The start button's picture follows the screen: "6-<class>.png", class 2 to 5.
    static int buttonScreenClass(graphics::Size screen);

    std::string className() const override { return "DRNewFeatureCell"; }

private:
    std::weak_ptr<ui::ImageView> m_imageView;
    std::weak_ptr<ui::Button> m_startButton;
    std::shared_ptr<graphics::Image> m_image;
};

} // namespace school
