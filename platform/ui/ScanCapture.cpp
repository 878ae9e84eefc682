#include "platform/ui/ScanCapture.h"

#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/media/Camera.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/ImageView.h"

namespace ui {

using media::Camera;

ScanCapture::ScanCapture(const std::shared_ptr<View>& view, ResultHandler handler)
    : m_view(view), m_handler(std::move(handler)) {
    m_preview = ImageView::create(view->bounds());
    m_preview->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_preview->setContentMode(ContentMode::ScaleAspectFill);
    m_preview->setClipsToBounds(true);
    // A camera that sees nothing shows black.
    m_preview->setBackgroundColor(Color::black());
    m_preview->setUserInteractionEnabled(false);
    view->insertSubview(m_preview, 0);
}

ScanCapture::~ScanCapture() {
    stop();
}

bool ScanCapture::isCameraAllowed() {
    const auto status = Camera::shared().authorizationStatus();
    return status != Camera::AuthorizationStatus::Denied && status != Camera::AuthorizationStatus::Restricted;
}

bool ScanCapture::hasTorch() {
    return Camera::shared().hasTorch();
}

void ScanCapture::playSuccessSound() {
    media::SystemSound::play(kSuccessSound);
}

void ScanCapture::start() {
    if (m_timer) return;
    // The first frame comes with the first tick, never inside start(): whoever starts the
    // capture finishes its own work before a result can reach it.
    std::weak_ptr<int> alive = m_alive;
    m_timer = core::Timer::scheduled(core::seconds(kFrameInterval), true, alive, [this, alive](core::Timer&) {
        if (!alive.expired()) takeFrame();
    });
}

void ScanCapture::stop() {
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

void ScanCapture::changeTorch() {
    auto& camera = Camera::shared();
    core::Log::failed(camera.setTorchOn(!camera.isTorchOn()));
}

bool ScanCapture::isTorchOn() const {
    return Camera::shared().isTorchOn();
}

void ScanCapture::takeFrame() {
    if (m_view.expired()) {
        stop();
        return;
    }
    const Camera::Frame frame = Camera::shared().nextFrame();
    if (frame.number != m_shownFrame) {
        m_preview->setImage(frame.image);
        m_shownFrame = frame.number;
    }
    if (!frame.image || (m_readAny && frame.number == m_readFrame)) return;
    m_readFrame = frame.number;
    m_readAny = true;
    auto results = m_reader.read(*frame.image);
    if (results.empty()) return;
    stop();
    // The handler may start the capture again, or end its owner and with it this capture.
    auto handler = m_handler;
    handler(std::move(results));
}

} // namespace ui
