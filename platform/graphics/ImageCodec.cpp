/*
 * Converts between PNG or JPEG bytes and premultiplied ARGB32 pixel arrays. decodeWithin tells the
 * formats apart by their leading bytes; a PNG within the bound is read whole through libpng's
 * simplified API, a larger one is streamed row by row into a BoxScaler, and a JPEG is streamed
 * with libjpeg shrinking by a power of two and BoxScaler averaging any remaining factor. Both
 * libraries report errors by longjmp back to a setjmp in a helper whose vectors and scaler live in
 * the caller, so the jump skips no destructor. PNG encoding un-premultiplies; JPEG encoding writes
 * the premultiplied colour.
 */
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <optional>
#include <png.h>

namespace graphics::codec {

namespace {

// Large enough for any photo a phone makes, small enough that a hostile header cannot ask
// for gigabytes.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // Premultiplies with rounding: red 200 at alpha 128 gives (200 * 128 + 127) / 255 = 100; at
    // alpha 255 every channel comes back unchanged.
    auto mul = [a](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
    return static_cast<std::uint32_t>(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

void unpack(std::uint32_t p, std::uint8_t* rgba) {
    const std::uint32_t a = p >> 24;
    auto un = [a](std::uint32_t c) {
        // Reverses pack with rounding: 100 at alpha 128 gives (100 * 255 + 64) / 128 = 199; alpha
        // 0 gives black and the min keeps a channel within a byte.
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    rgba[0] = un((p >> 16) & 0xFF);
    rgba[1] = un((p >> 8) & 0xFF);
    rgba[2] = un(p & 0xFF);
    rgba[3] = static_cast<std::uint8_t>(a);
}

// Declared ahead because decodePng falls back to it.
core::Result<Pixels> decodePngWithin(const std::uint8_t* bytes, std::size_t size, long long maxPixels);

core::Result<Pixels> decodePng(const std::uint8_t* bytes, std::size_t size, long long maxPixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return core::makeError(std::string("invalid PNG: ") + image.message);
    // Widened to 64 bits before multiplying so the product of huge header dimensions cannot
    // overflow.
    const long long pixels = static_cast<long long>(image.width) * image.height;
    if (pixels > kMaxPixels) {
        png_image_free(&image);
        return core::makeError("PNG too large");
    }
    // A picture over the caller's bound is released and decoded again by the streaming path, which
    // never holds the full size.
    if (maxPixels > 0 && pixels > maxPixels) {
        png_image_free(&image);
        return decodePngWithin(bytes, size, maxPixels);
    }
    image.format = PNG_FORMAT_RGBA;
    // The simplified API converts any PNG colour type and depth to 8-bit RGBA in this buffer.
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return core::makeError(std::string("invalid PNG: ") + image.message);
    Pixels out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = pack(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return out;
}

// The least whole factor that brings width x height within maxPixels.
int shrinkFactor(long long width, long long height, long long maxPixels) {
    int factor = 1;
    // Each side rounds up: 4000 x 3000 within 1,000,000 pixels needs factor 4 (1000 x 750), since
    // factor 3 still leaves 1334 x 1000.
    while (((width + factor - 1) / factor) * ((height + factor - 1) / factor) > maxPixels)
        ++factor;
    return factor;
}

// Averages squares of factor x factor premultiplied pixels as rows arrive (the last row and
// column of squares may be cut short), keeping one row of sums.
class BoxScaler {
public:
    BoxScaler(int width, int height, int factor)
        : m_factor(factor), m_width(width), m_sums(static_cast<std::size_t>(outSide(width, factor)) * 4) {
        m_out.width = outSide(width, factor);
        m_out.height = outSide(height, factor);
        m_out.pixels.reserve(static_cast<std::size_t>(m_out.width) * m_out.height);
    }
    void addRow(const std::uint32_t* row) {
        for (int x = 0; x < m_width; ++x) {
            // Channel c is alpha, red, green, blue for c = 0..3, matching the shifts in flush.
            std::uint64_t* sum = &m_sums[static_cast<std::size_t>(x / m_factor) * 4];
            for (int c = 0; c < 4; ++c)
                sum[c] += (row[x] >> (24 - 8 * c)) & 0xFF;
        }
        // A full band of factor rows has arrived.
        if (++m_rows == m_factor) flush();
    }
    Pixels finish() {
        // A short last band is flushed with the rows it has.
        if (m_rows > 0) flush();
        return std::move(m_out);
    }

private:
    static int outSide(int side, int factor) { return (side + factor - 1) / factor; }
    void flush() {
        for (int ox = 0; ox < m_out.width; ++ox) {
            // The last square column may be narrower: width 10 at factor 4 gives three output
            // columns, the last averaging 2 source columns.
            const int columns = std::min(m_factor, m_width - ox * m_factor);
            const std::uint64_t count =
                static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(m_rows);
            std::uint64_t* sum = &m_sums[static_cast<std::size_t>(ox) * 4];
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                // Rounded averages of premultiplied values stay premultiplied; the sums are
                // cleared for the next band.
                pixel |= static_cast<std::uint32_t>((sum[c] + count / 2) / count) << (24 - 8 * c);
                sum[c] = 0;
            }
            m_out.pixels.push_back(pixel);
        }
        m_rows = 0;
    }

    int m_factor;
    int m_width;
    std::vector<std::uint64_t> m_sums;
    int m_rows = 0;
    Pixels m_out;
};

struct PngInput {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
};

struct PngFailure {
    std::jmp_buf jump;
    char message[256];
};

void pngReadBytes(png_structp png, png_bytep to, png_size_t count) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // at never exceeds size, so the subtraction cannot wrap; a short read raises a libpng error
    // that ends in pngFail.
    if (count > in->size - in->at) png_error(png, "truncated PNG");
    std::memcpy(to, in->bytes + in->at, count);
    in->at += count;
}

void pngFail(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    // libpng error callbacks must not return, so this jumps back to the setjmp in
    // decodePngShrunkInto.
    std::longjmp(failure->jump, 1);
}

// Warnings are dropped.
void pngIgnore(png_structp, png_const_charp) {}

// Only trivially destructible objects live between setjmp and a possible longjmp: the rows
// and the scaler belong to the caller.
bool decodePngShrunkInto(PngInput& in, long long maxPixels, std::vector<std::uint8_t>& row,
                         std::vector<std::uint32_t>& packed, std::optional<BoxScaler>& scaler,
                         PngFailure& failure) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, pngFail, pngIgnore);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp is armed only once both structs exist, so any later png_error lands here and frees
    // them.
    if (!info || setjmp(failure.jump)) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, pngReadBytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    // Same ceiling as the whole-image path, checked before any row buffer is sized.
    if (static_cast<long long>(width) * height > kMaxPixels) png_error(png, "PNG too large");
    // Interlaced rows arrive in several passes, which a row-by-row scaler cannot take.
    if (interlace != PNG_INTERLACE_NONE) png_error(png, "interlaced PNG too large to show");
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Together these transforms give 8-bit RGBA for every colour type, the filler adding opaque
    // alpha where the file has none; the row-size check below confirms 4 bytes per pixel.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        png_error(png, "unexpected PNG rows");
    row.resize(static_cast<std::size_t>(width) * 4);
    packed.resize(width);
    // Only decodePng calls this path, and only with maxPixels > 0, so shrinkFactor ends.
    scaler.emplace(static_cast<int>(width), static_cast<int>(height), shrinkFactor(width, height, maxPixels));
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (png_uint_32 x = 0; x < width; ++x)
            packed[x] = pack(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
        scaler->addRow(packed.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

core::Result<Pixels> decodePngWithin(const std::uint8_t* bytes, std::size_t size, long long maxPixels) {
    PngInput in{bytes, size};
    std::vector<std::uint8_t> row;
    std::vector<std::uint32_t> packed;
    std::optional<BoxScaler> scaler;
    PngFailure failure{};
    // Preset because a failed png_create_read_struct returns false without ever calling pngFail.
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    if (!decodePngShrunkInto(in, maxPixels, row, packed, scaler, failure))
        return core::makeError(std::string("invalid PNG: ") + failure.message);
    return scaler->finish();
}

// libjpeg reports errors through a callback that must not return: jump back out.
struct JpegError {
    // Must stay the first member: jpegErrorExit casts info->err back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped.
void jpegSilence(j_common_ptr, int) {}

// Only trivially destructible objects live between setjmp and a possible longjmp.
bool decodeJpegInto(const std::uint8_t* bytes, std::size_t size, long long maxPixels, Pixels& out,
                    std::vector<std::uint8_t>& row, std::vector<std::uint32_t>& packed,
                    std::optional<BoxScaler>& scaler, JpegError& err) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpegErrorExit;
    err.manager.emit_message = jpegSilence;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Header dimensions are checked before any scanline buffer is allocated.
    if (static_cast<long long>(info.image_width) * info.image_height > kMaxPixels) {
        std::snprintf(err.message, sizeof err.message, "JPEG too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    const int factor = maxPixels > 0 ? shrinkFactor(info.image_width, info.image_height, maxPixels) : 1;
    // The decoder itself scales by 1/2, 1/4 or 1/8 at a fraction of the work; the rest of the
    // factor is averaged here.
    info.scale_num = 1;
    // 4000 x 3000 within 500,000 pixels needs factor 5; the decoder scales by 1/4 to 1000 x 750,
    // and the remaining factor of 2 gives 500 x 375.
    info.scale_denom = factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    // Recomputed from the decoder's actual output size, which may be rounded.
    const int rest = maxPixels > 0 ? shrinkFactor(width, height, maxPixels) : 1;
    if (rest > 1) {
        scaler.emplace(width, height, rest);
        packed.resize(static_cast<std::size_t>(width));
    } else {
        out.width = width;
        out.height = height;
        out.pixels.resize(static_cast<std::size_t>(width) * height);
    }
    row.resize(static_cast<std::size_t>(width) * 3);
    while (info.output_scanline < info.output_height) {
        const std::size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        // With a scaler each row is packed into a scratch row; without one, straight into its
        // place in out.
        std::uint32_t* to = scaler ? packed.data() : &out.pixels[y * static_cast<std::size_t>(width)];
        for (int x = 0; x < width; ++x)
            to[x] = pack(row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255);
        if (scaler) scaler->addRow(packed.data());
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool encodeJpegInto(const std::uint32_t* pixels, int width, int height, int quality, unsigned char*& buffer,
                    unsigned long& length, std::vector<std::uint8_t>& row, JpegError& err) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpegErrorExit;
    err.manager.emit_message = jpegSilence;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates and grows buffer; the caller frees it with free whether encoding succeeded
    // or not.
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    row.resize(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* src = pixels + static_cast<std::size_t>(info.next_scanline) * width;
        // Premultiplied values are the pixel over black.
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<std::uint8_t>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(src[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

core::Result<Pixels> decode(const std::uint8_t* bytes, std::size_t size) {
    return decodeWithin(bytes, size, 0);
}

core::Result<Pixels> decodeWithin(const std::uint8_t* bytes, std::size_t size, long long maxPixels) {
    // Fewer than 8 bytes cannot hold the PNG signature.
    if (!bytes || size < 8) return core::makeError("not an image");
    static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(bytes, pngSignature, 8) == 0) return decodePng(bytes, size, maxPixels);
    // A JPEG starts with the start-of-image marker followed by the first byte of the next marker.
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        Pixels out;
        std::vector<std::uint8_t> row;
        std::vector<std::uint32_t> packed;
        std::optional<BoxScaler> scaler;
        JpegError err{};
        if (!decodeJpegInto(bytes, size, maxPixels, out, row, packed, scaler, err))
            return core::makeError(std::string("invalid JPEG: ") + err.message);
        // Either the averaged pixels or those written directly into out.
        return scaler ? scaler->finish() : std::move(out);
    }
    return core::makeError("not a PNG or JPEG image");
}

core::Result<foundation::Data> encodePng(const std::uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return core::makeError("empty image");
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    // PNG stores straight alpha, so the pixels are un-premultiplied first.
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        unpack(pixels[i], &rgba[i * 4]);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only reports the size needed; the second writes into a
    // buffer of that size, trimmed afterwards to what was written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return core::makeError(std::string("PNG encoding failed: ") + image.message);
    foundation::Data out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        return core::makeError(std::string("PNG encoding failed: ") + image.message);
    out.resize(size);
    return out;
}

core::Result<foundation::Data> encodeJpeg(const std::uint32_t* pixels, int width, int height,
                                          double quality) {
    if (width <= 0 || height <= 0) return core::makeError("empty image");
    // Quality 0..1 maps to libjpeg's 1..100: 0.85 gives 85 and 0 is raised to 1.
    const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    std::vector<std::uint8_t> row;
    JpegError err{};
    const bool ok = encodeJpegInto(pixels, width, height, q, buffer, length, row, err);
    foundation::Data out;
    if (ok) out.assign(buffer, buffer + length);
    std::free(buffer);
    if (!ok) return core::makeError(std::string("JPEG encoding failed: ") + err.message);
    return out;
}

} // namespace graphics::codec
