#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

namespace graphics::codec {

namespace {

// Large enough for any photo a phone makes, small enough that a hostile header cannot ask
// for gigabytes.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    auto mul = [a](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
    return static_cast<std::uint32_t>(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

void unpack(std::uint32_t p, std::uint8_t* rgba) {
    const std::uint32_t a = p >> 24;
    auto un = [a](std::uint32_t c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    rgba[0] = un((p >> 16) & 0xFF);
    rgba[1] = un((p >> 8) & 0xFF);
    rgba[2] = un(p & 0xFF);
    rgba[3] = static_cast<std::uint8_t>(a);
}

core::Result<Pixels> decodePng(const std::uint8_t* bytes, std::size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return core::makeError(std::string("invalid PNG: ") + image.message);
    if (static_cast<long long>(image.width) * image.height > kMaxPixels) {
        png_image_free(&image);
        return core::makeError("PNG too large");
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return core::makeError(std::string("invalid PNG: ") + image.message);
    Pixels out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = pack(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return out;
}

// libjpeg reports errors through a callback that must not return: jump back out.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// Only trivially destructible objects live between setjmp and a possible longjmp.
bool decodeJpegInto(const std::uint8_t* bytes, std::size_t size, Pixels& out, std::vector<std::uint8_t>& row,
                    JpegError& err) {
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
    if (static_cast<long long>(info.image_width) * info.image_height > kMaxPixels) {
        std::snprintf(err.message, sizeof err.message, "JPEG too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    row.resize(static_cast<std::size_t>(out.width) * 3);
    while (info.output_scanline < info.output_height) {
        const std::size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < out.width; ++x)
            out.pixels[y * out.width + x] = pack(row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255);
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
    if (!bytes || size < 8) return core::makeError("not an image");
    static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(bytes, pngSignature, 8) == 0) return decodePng(bytes, size);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        Pixels out;
        std::vector<std::uint8_t> row;
        JpegError err{};
        if (!decodeJpegInto(bytes, size, out, row, err))
            return core::makeError(std::string("invalid JPEG: ") + err.message);
        return out;
    }
    return core::makeError("not a PNG or JPEG image");
}

core::Result<foundation::Data> encodePng(const std::uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return core::makeError("empty image");
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        unpack(pixels[i], &rgba[i * 4]);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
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
