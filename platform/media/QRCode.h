#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

namespace graphics {
class Image;
}

namespace media {

// QR codes made with libqrencode, by default at error-correction level H (the most redundant: a
// code stays readable with a head picture or a smudge over it).
class QRCode {
public:
    QRCode() = delete;

    // Error correction: about 7, 15, 25 and 30 per cent of the code may be lost.
    enum class Level { L, M, Q, H };

    // The UTF-8 text as a QR code drawn into a square image of the size (in points, at the
    // scale given): dark modules in `color`, light ones and the quiet zone in `background`.
    // Modules are scaled without interpolation, so their edges stay sharp. Nothing when the
    // text does not fit a QR code.
    static std::shared_ptr<graphics::Image> create(const std::string& text, graphics::Size size,
                                                   const graphics::Color& color,
                                                   const graphics::Color& background, double scale = 1.0,
                                                   Level level = Level::H);
};

} // namespace media
