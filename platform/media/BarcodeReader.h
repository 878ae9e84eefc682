#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}

namespace media {

// One code found in a picture.
struct BarcodeResult {
    // Absent when the code holds no UTF-8 text (raw bytes, or nothing).
    std::optional<std::string> text;
    // The kind of code, as zbar names it ("QR-Code", "EAN-13", ...).
    std::string type;
    // The part of the picture the code covers.
    std::shared_ptr<graphics::Image> image;
};

// Reads QR codes and the common one- and two-dimensional barcodes from pictures with zbar,
// anywhere in the picture. One reader keeps one zbar scanner: make one per capture and use it
// from one thread.
class BarcodeReader {
public:
    BarcodeReader();
    ~BarcodeReader();
    BarcodeReader(const BarcodeReader&) = delete;
    BarcodeReader& operator=(const BarcodeReader&) = delete;

    // The codes of the picture, in the order zbar reports them; none when it finds none.
    std::vector<BarcodeResult> read(const graphics::Image& picture);

    // The picture's luminance, one byte a pixel, as zbar reads it; transparent parts count as
    // white paper.
    static void greyscale(const graphics::Image& picture, std::vector<std::uint8_t>& out);

private:
    struct Scanner;
    std::unique_ptr<Scanner> m_scanner;
    std::vector<std::uint8_t> m_grey;
};

} // namespace media
