#pragma once

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Button;
class ImageView;
class Label;

// One picture of a photo browser: its address, and the view it is shown from (its picture
// stands in until the address has given its own).
struct PhotoBrowserPhoto {
    std::string url;
    std::weak_ptr<ImageView> srcImageView;
};

// A full-screen look at pictures, over the key window on black: one page a picture, opened at
// the current one; a swipe turns to the next or the one before, and "2/3" says where the
// pages are when there are several. A double tap zooms the page in (twice the size) and out
// again; a single tap closes the browser; "保存" adds the picture shown to the photo album
// (media::PhotoLibrary) and says how that went. The platform has no network of its own: the
// app gives the loader that brings a picture from its address.
class PhotoBrowser : public View, public ScrollViewDelegate {
public:
    using ImageLoader = std::function<void(const std::shared_ptr<ImageView>& view, const std::string& url,
                                           std::shared_ptr<graphics::Image> placeholder)>;

    PhotoBrowser();
    ~PhotoBrowser() override;

    void setPhotos(std::vector<PhotoBrowserPhoto> photos) { m_photos = std::move(photos); }
    const std::vector<PhotoBrowserPhoto>& photos() const { return m_photos; }
    // The page to open at (before show()); the page on show once shown.
    void setCurrentPhotoIndex(std::size_t index) { m_index = index; }
    std::size_t currentPhotoIndex() const { return m_index; }
    void setImageLoader(ImageLoader loader) { m_loader = std::move(loader); }

    // Over the key window; nothing without one or without photos.
    void show();
    void hide();

    bool isZoomed() const { return m_zoomed; }
    void toggleZoom();
    // Writes the shown picture into the album as a JPEG; the outcome shows for a while.
    void savePhoto();

    // The picture view of the page on show, and the pager.
    std::shared_ptr<ImageView> photoView() const;
    const std::shared_ptr<ScrollView>& pager() const { return m_pager; }

    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;
    std::string className() const override { return "PhotoBrowser"; }

    static constexpr double kDoubleTapInterval = 0.35;
    static constexpr double kZoomScale = 2.0;
    static constexpr const char* kSaveTitle = "保存";
    static constexpr const char* kSavedText = "保存成功";
    static constexpr const char* kSaveFailedText = "保存失败";

private:
    void tapped();
    void showPosition();

    std::vector<PhotoBrowserPhoto> m_photos;
    std::size_t m_index = 0;
    ImageLoader m_loader;
    std::shared_ptr<ScrollView> m_pager;
    std::vector<std::shared_ptr<ImageView>> m_pages;
    std::shared_ptr<Label> m_position;
    std::shared_ptr<Button> m_saveButton;
    std::shared_ptr<Label> m_status;
    bool m_zoomed = false;
    core::TimerHandle m_pendingClose;
    core::TimerHandle m_statusTimer;
};

} // namespace ui
