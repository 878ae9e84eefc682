#pragma once

#include "platform/ui/ViewController.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace graphics {
class Image;
}

namespace ui {

class AlbumPickerController;
class Button;

// One item of the photo album as a picker hands it over.
struct AlbumItem {
    enum class Type { Photo, Video };
    Type type = Type::Photo;
    std::string path;
    // The photo at the main screen's size at most (aspect kept; never enlarged); null for a
    // video and for a photo that does not decode.
    std::shared_ptr<graphics::Image> fullScreenImage() const;
};

class AlbumPickerControllerDelegate {
public:
    virtual ~AlbumPickerControllerDelegate() = default;
    // The items chosen, in the order they were ticked.
    virtual void albumPickerDidFinishPicking(AlbumPickerController& picker,
                                             const std::vector<AlbumItem>& items) = 0;
    // Dismisses the picker unless overridden.
    virtual void albumPickerDidCancel(AlbumPickerController& picker);
};

// The multi-select picker over the photo album (media::PhotoLibrary): a grid of its photos and
// then its videos under a bar with the title, "取消" and "完成" (the navigation bar when it is
// presented in a navigation controller, else a bar of its own). A tap ticks an item or
// unticks it; no more than the maximum can be ticked, and "完成" hands over the ticked items
// only when at least the minimum are. The delegate dismisses it.
class AlbumPickerController : public ViewController {
public:
    static constexpr double kThumbnailSide = 75;
    static constexpr double kBarHeight = 64;
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kDoneTitle = "完成";

    std::size_t minimumNumberOfSelection = 1;
    std::size_t maximumNumberOfSelection = 9;

    // Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<AlbumPickerControllerDelegate>(delegate);
    }
    std::shared_ptr<AlbumPickerControllerDelegate> delegate() const { return m_delegate.lock(); }

    void viewDidLoad() override;

    // The album's items in the grid, in order (after the view loaded).
    const std::vector<AlbumItem>& items() const { return m_items; }
    const std::vector<std::size_t>& selection() const { return m_selection; }
    // What a tap on an item and on the two buttons do.
    void toggleItemAtIndex(std::size_t index);
    void done();
    void cancel();

private:
    void showSelection();

    std::weak_ptr<AlbumPickerControllerDelegate> m_delegate;
    std::vector<AlbumItem> m_items;
    std::vector<std::size_t> m_selection;
    std::vector<std::shared_ptr<Button>> m_cells;
};

} // namespace ui
