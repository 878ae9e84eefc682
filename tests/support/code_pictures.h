#pragma once

// Pictures for the camera: QR codes made by qrencode, put into 640 x 480 frames as a phone's
// camera would see them (plain or on a busy background, turned, small), frames with nothing to
// read, and a camera that keeps seeing one of them.

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/media/Camera.h"
#include "platform/media/QRCode.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace school::test {

inline constexpr graphics::Size kFrameSize{640, 480};

// The text as a QR code of that side in pixels, black on white, quiet zone included.
inline std::shared_ptr<graphics::Image> qrCode(const std::string& text, double side = 240,
                                               media::QRCode::Level level = media::QRCode::Level::H) {
    return media::QRCode::create(text, {side, side}, graphics::Color::black(), graphics::Color::white(), 1.0,
                                 level);
}

// The picture turned a quarter clockwise.
inline std::shared_ptr<graphics::Image> turned(const graphics::Image& picture) {
    const int w = picture.pixelWidth();
    const int h = picture.pixelHeight();
    auto out = graphics::Image::create(h, w, picture.scale());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out->mutableData()[x * h + (h - 1 - y)] = picture.data()[y * w + x];
    return out;
}

// A busy scene: stripes of colour, boxes and a gradient, the same on every run.
inline void paintBusyScene(graphics::Painter& painter, graphics::Size size) {
    std::uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    painter.fillRect({0, 0, size.width, size.height}, graphics::Color::rgb(120, 90, 60));
    for (int i = 0; i < 60; ++i) {
        const double x = (next() >> 8) % static_cast<std::uint32_t>(size.width);
        const double y = (next() >> 8) % static_cast<std::uint32_t>(size.height);
        const double w = 10 + (next() >> 8) % 120;
        const double h = 10 + (next() >> 8) % 90;
        painter.fillRect({x, y, w, h}, graphics::Color::rgb(static_cast<int>((next() >> 8) % 256),
                                                            static_cast<int>((next() >> 8) % 256),
                                                            static_cast<int>((next() >> 8) % 256)));
    }
}

enum class Scene { Plain, Busy };

// A camera frame with the code in its middle.
inline std::shared_ptr<graphics::Image> frameWith(const graphics::Image& code, Scene scene = Scene::Plain,
                                                  graphics::Size size = kFrameSize) {
    graphics::Painter painter(size);
    if (scene == Scene::Busy)
        paintBusyScene(painter, size);
    else
        painter.fillRect({0, 0, size.width, size.height}, graphics::Color::white(0.85));
    const double w = code.pixelWidth();
    const double h = code.pixelHeight();
    painter.drawImage(code, {(size.width - w) / 2, (size.height - h) / 2, w, h});
    return painter.toImage();
}

// A frame of grey noise, the same on every run.
inline std::shared_ptr<graphics::Image> noiseFrame(graphics::Size size = kFrameSize) {
    auto out = graphics::Image::create(static_cast<int>(size.width), static_cast<int>(size.height));
    std::uint32_t seed = 12345;
    std::uint32_t* pixels = out->mutableData();
    for (int i = 0; i < out->pixelWidth() * out->pixelHeight(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t v = (seed >> 24) & 0xFF;
        pixels[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    return out;
}

inline std::shared_ptr<graphics::Image> blankFrame(graphics::Size size = kFrameSize) {
    return graphics::Image::create(static_cast<int>(size.width), static_cast<int>(size.height), 1.0,
                                   graphics::Color::white());
}

// A camera that keeps seeing the same picture, as a phone held over a code does: a folder of two
// files of it, which the camera shows in turn as a film, each frame a new one to read.
inline void holdInFrontOfTheCamera(const graphics::Image& frame, const std::string& folder) {
    ASSERT_TRUE(foundation::FileManager::createDirectories(folder));
    for (const char* name : {"/1.png", "/2.png"})
        ASSERT_TRUE(foundation::FileManager::writeFileAtomically(folder + name, *frame.pngData()));
    media::Camera::shared().setSource(folder);
}

} // namespace school::test
