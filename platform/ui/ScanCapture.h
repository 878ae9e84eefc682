#pragma once

#include "platform/media/BarcodeReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace core {
class Timer;
}

namespace ui {

class ImageView;
class View;

// The barcode reader's capture on a view: while running, it takes the platform camera's frame
// every kFrameInterval on the run loop, shows it in a preview behind the view's content, and
// reads each new frame for codes (a still picture is read once: reading it again could only
// find the same). When a frame holds codes, capture stops and the handler gets them, on the
// main thread; starting again goes on with the frames that follow. The preview belongs to the
// view; the capture holds the view weakly and stops with it.
class ScanCapture {
public:
    using ResultHandler = std::function<void(std::vector<media::BarcodeResult> results)>;

    static constexpr double kFrameInterval = 0.1;
    // The sound of a code read: heard as the system's short chime.
    static constexpr const char* kSuccessSound = "scan-success";

    ScanCapture(const std::shared_ptr<View>& view, ResultHandler handler);
    ~ScanCapture();
    ScanCapture(const ScanCapture&) = delete;
    ScanCapture& operator=(const ScanCapture&) = delete;

    // Whether the camera may be used (the user has not refused it, nor a restriction).
    static bool isCameraAllowed();
    // Whether the default capture device has a torch.
    static bool hasTorch();
    static void playSuccessSound();

    void start();
    void stop();
    bool isRunning() const { return m_timer != nullptr; }

    // Switches the torch over; nothing happens on a device without one.
    void changeTorch();
    bool isTorchOn() const;

    const std::shared_ptr<ImageView>& preview() const { return m_preview; }

private:
    void takeFrame();

    std::weak_ptr<View> m_view;
    std::shared_ptr<ImageView> m_preview;
    ResultHandler m_handler;
    media::BarcodeReader m_reader;
    std::shared_ptr<core::Timer> m_timer;
    // The frames last shown and last read (Camera::Frame::number).
    std::uint64_t m_shownFrame = 0;
    std::uint64_t m_readFrame = 0;
    bool m_readAny = false;
    // The timer's target: the capture itself, which has no shared owner of its own.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace ui
