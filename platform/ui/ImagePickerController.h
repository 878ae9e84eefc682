#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Button;
class ImagePickerController;
class ImageView;

enum class ImagePickerSourceType { PhotoLibrary, Camera };

// What a picker hands over: the picture as it was taken or stored and, when the picker
// allows editing, the part the user kept (here the largest centred square: there is no
// hand to move the frame).
struct ImagePickerInfo {
    std::shared_ptr<graphics::Image> originalImage;
    std::shared_ptr<graphics::Image> editedImage;
};

// What a picker tells its delegate. Cancelling dismisses the picker unless the delegate says
// otherwise.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                            const ImagePickerInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

// The system's picture picker over the photo album (media::PhotoLibrary: a grid of its
// pictures, a tap picks one) or the camera (media::Camera: the frame it sees, the shutter
// button "拍照" takes it). "取消" cancels. The presenter presents it modally; the delegate
// dismisses it. Pictures that do not decode are left out of the grid.
class ImagePickerController : public ViewController {
public:
    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    ImagePickerSourceType sourceType() const { return m_sourceType; }
    void setSourceType(ImagePickerSourceType type) { m_sourceType = type; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }

    // Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<ImagePickerControllerDelegate>(delegate);
    }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }

    void viewDidLoad() override;

    // The album's pictures in the grid, in order (after the view loaded).
    std::size_t numberOfAssets() const { return m_assets.size(); }
    // What a tap on a picture and on the buttons do.
    void pickAssetAtIndex(std::size_t index);
    void takePicture();
    void cancel();

    static constexpr double kThumbnailSide = 75;
    static constexpr double kBarHeight = 64;

private:
    void buildAlbum();
    void buildCamera();
    void finish(std::shared_ptr<graphics::Image> image);

    ImagePickerSourceType m_sourceType = ImagePickerSourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<graphics::Image>> m_assets;
    std::shared_ptr<ImageView> m_preview;
    std::shared_ptr<graphics::Image> m_frame;
};

} // namespace ui
