/*
 * Keeps an 8-bit RGB raster in memory, offers a few fill shapes, and encodes the raster as a PNG
 * file. Every drawing call goes through set(), which drops coordinates outside the picture, so
 * shapes that run off the edge are clipped. png() puts filter byte 0 before each row and deflates
 * all rows at best compression into one IDAT chunk. It then wraps that chunk between IHDR and
 * IEND, each written by chunk().
 */
#include "standin/Png.h"

#include <zlib.h>

namespace standin {

namespace {

// Writes big-endian, most significant byte first, as PNG lengths and sizes require.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The CRC covers the type and the data but not the length.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

} // namespace

// The buffer size is multiplied in size_t so that w*h*3 does not overflow int.
Picture::Picture(int w, int h, std::uint32_t background)
    : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set(x, y, background);
}

void Picture::set(int x, int y, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    // Colours are 0xRRGGBB and bits above 24 are ignored; 0x336699 stores 0x33, 0x66, 0x99.
    rgb[at] = static_cast<std::uint8_t>(colour >> 16);
    rgb[at + 1] = static_cast<std::uint8_t>(colour >> 8);
    rgb[at + 2] = static_cast<std::uint8_t>(colour);
}

void Picture::fillCircle(double cx, double cy, double r, std::uint32_t colour) {
    fillEllipse(cx, cy, r, r, colour);
}

void Picture::fillEllipse(double cx, double cy, double rx, double ry, std::uint32_t colour) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Tests each pixel's centre against the normalised ellipse, scanning the whole
            // picture.
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) set(x, y, colour);
        }
}

void Picture::fillRect(int x0, int y0, int w, int h, std::uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            set(x, y, colour);
}

void Picture::fillGradient(std::uint32_t top, std::uint32_t bottom) {
    for (int y = 0; y < height; ++y) {
        // t runs from 0 on the top row to 1 on the bottom; a one-row picture takes the top colour.
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
        std::uint32_t c = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const double a = (top >> shift) & 0xFF;
            const double b = (bottom >> shift) & 0xFF;
            // Truncates per channel: a blue channel going from 0 to 255 over 3 rows gives 127 in
            // the middle row.
            c |= static_cast<std::uint32_t>(a + (b - a) * t) << shift;
        }
        for (int x = 0; x < width; ++x)
            set(x, y, c);
    }
}

std::string Picture::png() const {
    // Each row is prefixed with filter type 0 (none).
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        const auto* row = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        raw.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(width) * 3);
    }
    // compressBound gives a buffer large enough for any result; compress2 then writes the actual
    // length into packedSize.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    packed.resize(packedSize);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, filter 0, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    return out;
}

} // namespace standin
