/*
 * Draws text as a QR code image. libqrencode picks the smallest symbol for the chosen
 * error-correction level, and then each pixel of the image is mapped back to the module under it,
 * with four light modules of margin on every side.
 */
#include "platform/media/QRCode.h"

#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <qrencode.h>

namespace media {

namespace {

std::uint32_t premultipliedArgb(const graphics::Color& c) {
    const auto channel = [&](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v * c.a, 0.0, 1.0) * 255));
    };
    const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(c.a, 0.0, 1.0) * 255));
    return alpha << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// The four modules of light border a reader needs around the code.
constexpr int kQuietZone = 4;

} // namespace

std::shared_ptr<graphics::Image> QRCode::create(const std::string& text, graphics::Size size,
                                                const graphics::Color& color,
                                                const graphics::Color& background, double scale,
                                                Level level) {
    const QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // Version 0 lets the library choose the smallest version that fits; a null result means no
    // code was made.
    QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, levels[static_cast<int>(level)]);
    if (!code) return nullptr;
    const int modules = code->width;
    const int pixelWidth = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    const int pixelHeight = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    auto image = graphics::Image::create(pixelWidth, pixelHeight, scale, background);
    const std::uint32_t dark = premultipliedArgb(color);
    const int span = modules + 2 * kQuietZone;
    std::uint32_t* pixels = image->mutableData();
    // Nearest module for every pixel: no blending between dark and light.
    for (int y = 0; y < pixelHeight; ++y) {
        // Integer scaling over the code plus its margin. 21 modules span 29, so at 290 pixels rows
        // 0–39 map to 0–3 and stay in the background color, and row 40 maps to module 0.
        const int my = y * span / pixelHeight - kQuietZone;
        if (my < 0 || my >= modules) continue;
        for (int x = 0; x < pixelWidth; ++x) {
            const int mx = x * span / pixelWidth - kQuietZone;
            if (mx < 0 || mx >= modules) continue;
            if (code->data[my * modules + mx] & 1) pixels[y * pixelWidth + x] = dark;
        }
    }
    QRcode_free(code);
    return image;
}

} // namespace media
