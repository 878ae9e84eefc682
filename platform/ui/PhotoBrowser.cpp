#include "platform/ui/PhotoBrowser.h"

#include "platform/core/Log.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr double kStatusSeconds = 1.0;
constexpr double kJpegQuality = 0.9;
} // namespace

PhotoBrowser::PhotoBrowser() {
    setBackgroundColor(Color::black());
}

PhotoBrowser::~PhotoBrowser() {
    m_pendingClose.cancel();
    m_statusTimer.cancel();
}

void PhotoBrowser::show() {
    auto window = Application::shared().keyWindowShared();
    if (!window || m_index >= m_photos.size()) return;
    const Rect bounds = window->bounds();
    setFrame(bounds);
    const PhotoBrowserPhoto& photo = m_photos[m_index];

    m_photoView = ImageView::create({0, 0, bounds.width(), bounds.height()});
    m_photoView->setContentMode(ContentMode::ScaleAspectFit);
    m_photoView->setUserInteractionEnabled(true);
    std::shared_ptr<graphics::Image> placeholder;
    if (auto source = photo.srcImageView.lock()) placeholder = source->image();
    m_photoView->setImage(placeholder);
    if (m_loader) m_loader(m_photoView, photo.url, placeholder);
    auto tap = std::make_shared<TapGestureRecognizer>();
    std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(shared());
    tap->addTarget(weak, [weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->tapped();
    });
    m_photoView->addGestureRecognizer(tap);
    addSubview(m_photoView);

    m_saveButton = Button::create(ButtonType::System, {bounds.width() - 70, bounds.height() - 54, 60, 44});
    m_saveButton->setTitle(std::string(kSaveTitle));
    m_saveButton->setTitleColor(Color::white());
    m_saveButton->addTarget(weak, ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->savePhoto();
    });
    addSubview(m_saveButton);

    m_status = Label::create({bounds.width() / 2 - 60, bounds.height() / 2 - 20, 120, 40});
    m_status->setTextColor(Color::white());
    m_status->setBackgroundColor(Color::white(0.2, 0.8));
    m_status->setTextAlignment(TextAlignment::Center);
    m_status->setCornerRadius(5);
    m_status->setHidden(true);
    addSubview(m_status);

    window->addSubview(shared());
}

void PhotoBrowser::hide() {
    m_pendingClose.cancel();
    removeFromSuperview();
}

// One tap closes, two close together zoom: the first waits for a second before closing.
void PhotoBrowser::tapped() {
    if (m_pendingClose.active()) {
        m_pendingClose.cancel();
        toggleZoom();
        return;
    }
    std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(shared());
    m_pendingClose = core::RunLoop::current().after(core::seconds(kDoubleTapInterval), [weak] {
        if (auto self = weak.lock()) self->hide();
    });
}

void PhotoBrowser::toggleZoom() {
    if (!m_photoView) return;
    m_zoomed = !m_zoomed;
    m_photoView->setTransform(m_zoomed ? Transform::scale(kZoomScale, kZoomScale) : Transform::identity());
}

void PhotoBrowser::savePhoto() {
    const auto image = m_photoView ? m_photoView->image() : nullptr;
    bool saved = false;
    if (image && !image->isPlaceholder()) {
        if (auto jpeg = image->jpegData(kJpegQuality)) {
            auto path = media::PhotoLibrary::shared().save(*jpeg, "jpg");
            saved = static_cast<bool>(path);
            if (!path) core::Log::line("PhotoBrowser: " + path.error().message);
        }
    }
    if (!m_status) return;
    m_status->setText(saved ? kSavedText : kSaveFailedText);
    m_status->setHidden(false);
    bringSubviewToFront(m_status.get());
    m_statusTimer.cancel();
    std::weak_ptr<Label> status = m_status;
    m_statusTimer = core::RunLoop::current().after(core::seconds(kStatusSeconds), [status] {
        if (auto label = status.lock()) label->setHidden(true);
    });
}

} // namespace ui
