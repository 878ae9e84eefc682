/*
 * A modal picture picker. viewDidLoad builds a top bar with a title and a cancel button, then
 * either a grid of album thumbnails or a camera preview with a shutter. Album pictures that decode
 * are kept in m_assets, and each cell picks its own index. The camera captures a single frame at
 * load. finish hands the picture to the delegate, adding a centred square crop when editing is
 * allowed. Button closures hold the controller weakly.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kImagePickerGap = 4;

std::shared_ptr<Button> barButton(const std::string& title, const Rect& frame) {
    auto button = Button::create(ButtonType::System, frame);
    button->setTitle(title);
    button->setTitleColor(Color::white());
    return button;
}

} // namespace

// By default, cancelling dismisses the picker.
void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewController(true);
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    return type == ImagePickerSourceType::Camera ? media::Camera::shared().isAvailable()
                                                 : media::PhotoLibrary::shared().isAvailable();
}

void ImagePickerController::viewDidLoad() {
    const Size size = view()->bounds().size;
    view()->setBackgroundColor(Color::black());
    auto bar = View::create({0, 0, size.width, kBarHeight});
    bar->setBackgroundColor(Color::rgb(40, 40, 40));
    auto title = Label::create({80, 20, size.width - 160, 44});
    title->setText(m_sourceType == ImagePickerSourceType::Camera ? "相机" : "照片");
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    auto cancelButton = barButton("取消", {size.width - 70, 20, 60, 44});
    // A weak pointer, so the button closures do not keep the controller alive.
    std::weak_ptr<ImagePickerController> weak = sharedAs<ImagePickerController>();
    cancelButton->addTarget(weak, ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->cancel();
    });
    bar->addSubview(cancelButton);
    view()->addSubview(bar);
    if (m_sourceType == ImagePickerSourceType::Camera)
        buildCamera();
    else
        buildAlbum();
}

void ImagePickerController::buildAlbum() {
    const Size size = view()->bounds().size;
    auto grid = std::make_shared<ScrollView>(Rect{0, kBarHeight, size.width, size.height - kBarHeight});
    // On a 320-point-wide view, (320 - 4) / 79 = 4 columns; there is always at least 1.
    const int columns =
        std::max(1, static_cast<int>((size.width - kImagePickerGap) / (kThumbnailSide + kImagePickerGap)));
    std::weak_ptr<ImagePickerController> weak = sharedAs<ImagePickerController>();
    for (const auto& path : media::PhotoLibrary::shared().assets()) {
        auto image = graphics::Image::fromFile(path);
        if (!image) continue;
        // The index is taken from m_assets, so pictures that fail to decode leave no gaps and each
        // cell's index matches its image.
        const std::size_t index = m_assets.size();
        m_assets.push_back(*image);
        const double x =
            kImagePickerGap + static_cast<double>(index % columns) * (kThumbnailSide + kImagePickerGap);
        const double y =
            kImagePickerGap + static_cast<double>(index / columns) * (kThumbnailSide + kImagePickerGap);
        auto cell = Button::create(ButtonType::Custom, {x, y, kThumbnailSide, kThumbnailSide});
        cell->setImage(ImageView::imageAsShown(**image, {kThumbnailSide, kThumbnailSide},
                                               ContentMode::ScaleAspectFill, Screen::main().scale()));
        cell->setClipsToBounds(true);
        // Tags start at 1 (index + 1).
        cell->setTag(static_cast<int>(index) + 1);
        cell->addTarget(weak, ControlEvent::TouchUpInside, [weak, index] {
            if (auto self = weak.lock()) self->pickAssetAtIndex(index);
        });
        grid->addSubview(cell);
    }
    // Five pictures in 4 columns need 2 rows, so the content height is 4 + 2 * 79 = 162. An empty
    // album gives 0 rows and a height of 4.
    const double rows = std::ceil(static_cast<double>(m_assets.size()) / columns);
    grid->setContentSize({size.width, kImagePickerGap + rows * (kThumbnailSide + kImagePickerGap)});
    view()->addSubview(grid);
}

void ImagePickerController::buildCamera() {
    const Size size = view()->bounds().size;
    // If capture or decoding fails, m_frame stays null and takePicture does nothing.
    if (auto bytes = media::Camera::shared().captureFrame()) {
        if (auto image = graphics::Image::decode(*bytes)) m_frame = *image;
    }
    // The 96 points left at the bottom hold the 80-point shutter placed at height - 88.
    m_preview = ImageView::create({0, kBarHeight, size.width, size.height - kBarHeight - 96});
    m_preview->setContentMode(ContentMode::ScaleAspectFit);
    m_preview->setImage(m_frame);
    view()->addSubview(m_preview);
    auto shutter = barButton("拍照", {size.width / 2 - 40, size.height - 88, 80, 80});
    // A radius of half the 80-point side makes the button round.
    shutter->setCornerRadius(40);
    shutter->setBorderWidth(3);
    shutter->setBorderColor(Color::white());
    std::weak_ptr<ImagePickerController> weak = sharedAs<ImagePickerController>();
    shutter->addTarget(weak, ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->takePicture();
    });
    view()->addSubview(shutter);
}

void ImagePickerController::pickAssetAtIndex(std::size_t index) {
    // An index out of range is ignored.
    if (index < m_assets.size()) finish(m_assets[index]);
}

void ImagePickerController::takePicture() {
    if (m_frame) finish(m_frame);
}

void ImagePickerController::cancel() {
    if (auto d = delegate())
        d->imagePickerControllerDidCancel(*this);
    else
        dismissViewController(true);
}

void ImagePickerController::finish(std::shared_ptr<graphics::Image> image) {
    auto d = delegate();
    // Without a delegate the pick is dropped and the picker stays up.
    if (!d) return;
    ImagePickerInfo info{image, nullptr};
    if (m_allowsEditing && image) {
        // A 400x300 image gives side 300 and a crop of (50, 0, 300, 300).
        const double side = std::min(image->size().width, image->size().height);
        info.editedImage =
            image->cropped({(image->size().width - side) / 2, (image->size().height - side) / 2, side, side});
    }
    d->imagePickerControllerDidFinishPickingMedia(*this, info);
}

} // namespace ui
