#include "platform/media/BarcodeReader.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <climits>
#include <zbar.h>

namespace media {

struct BarcodeReader::Scanner {
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    ~Scanner() { zbar::zbar_image_scanner_destroy(scanner); }
};

BarcodeReader::BarcodeReader() : m_scanner(std::make_unique<Scanner>()) {
    // zbar's own choice of code types (QR and the common barcodes) stands; each frame is read
    // on its own, without its cache of codes seen in earlier frames.
    zbar::zbar_image_scanner_enable_cache(m_scanner->scanner, 0);
}

BarcodeReader::~BarcodeReader() = default;

void BarcodeReader::greyscale(const graphics::Image& picture, std::vector<std::uint8_t>& out) {
    const std::size_t count =
        static_cast<std::size_t>(picture.pixelWidth()) * static_cast<std::size_t>(picture.pixelHeight());
    out.resize(count);
    // Apart from each other, so that the loop goes several pixels at a time.
    const std::uint32_t* __restrict pixels = picture.data();
    std::uint8_t* __restrict grey = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t a = p >> 24;
        const std::uint32_t r = (p >> 16) & 0xFF;
        const std::uint32_t g = (p >> 8) & 0xFF;
        const std::uint32_t b = p & 0xFF;
        // Premultiplied: the colour over white adds what the alpha leaves uncovered. Each channel
        // is at most the alpha and the weights make 256, so the sum stays within a byte.
        const std::uint32_t y = (r * 77 + g * 150 + b * 29) >> 8;
        grey[i] = static_cast<std::uint8_t>(y + (255 - a));
    }
}

namespace {

// The bounding box of the symbol's outline, in the picture's points.
std::shared_ptr<graphics::Image> pictureOf(const zbar::zbar_symbol_t* symbol,
                                           const graphics::Image& picture) {
    const unsigned points = zbar::zbar_symbol_get_loc_size(symbol);
    if (points == 0) return nullptr;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (unsigned i = 0; i < points; ++i) {
        const int x = zbar::zbar_symbol_get_loc_x(symbol, i);
        const int y = zbar::zbar_symbol_get_loc_y(symbol, i);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    const double s = picture.scale();
    return picture.cropped({x0 / s, y0 / s, (x1 - x0 + 1) / s, (y1 - y0 + 1) / s});
}

} // namespace

std::vector<BarcodeResult> BarcodeReader::read(const graphics::Image& picture) {
    std::vector<BarcodeResult> results;
    if (picture.pixelWidth() <= 0 || picture.pixelHeight() <= 0) return results;
    greyscale(picture, m_grey);
    zbar::zbar_image_t* frame = zbar::zbar_image_create();
    zbar::zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(frame, static_cast<unsigned>(picture.pixelWidth()),
                              static_cast<unsigned>(picture.pixelHeight()));
    zbar::zbar_image_set_data(frame, m_grey.data(), m_grey.size(), nullptr);
    if (zbar::zbar_scan_image(m_scanner->scanner, frame) > 0) {
        for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(frame); symbol;
             symbol = zbar::zbar_symbol_next(symbol)) {
            BarcodeResult result;
            const char* data = zbar::zbar_symbol_get_data(symbol);
            const unsigned length = zbar::zbar_symbol_get_data_length(symbol);
            if (data && length > 0) {
                std::string text(data, length);
                if (foundation::text::isValidUtf8(text)) result.text = std::move(text);
            }
            result.type = zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(symbol));
            result.image = pictureOf(symbol, picture);
            results.push_back(std::move(result));
        }
    }
    zbar::zbar_image_destroy(frame);
    return results;
}

} // namespace media
