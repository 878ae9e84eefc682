#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// PNG and JPEG to and from premultiplied ARGB32 pixels (cairo's layout), for Image.
namespace graphics::codec {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

core::Result<Pixels> decode(const std::uint8_t* bytes, std::size_t size);
// The same at no more than maxPixels pixels (0: no bound): a larger picture is scaled down by a whole factor
// (each output pixel the average of a square of input pixels) as its rows are read, so that
// its full size is never held. Interlaced PNGs larger than that are refused.
core::Result<Pixels> decodeWithin(const std::uint8_t* bytes, std::size_t size, long long maxPixels);
core::Result<foundation::Data> encodePng(const std::uint32_t* pixels, int width, int height);
// quality 0..1
core::Result<foundation::Data> encodeJpeg(const std::uint32_t* pixels, int width, int height, double quality);

} // namespace graphics::codec
