// Reading a camera frame of 640 x 480 for codes as the scan screen's capture does it (the
// platform's barcode reader: the frame's luminance, zbar, each code's text and picture) beside
// its floor, zbar alone on the same frame's luminance; once with a QR code on a busy
// background, once with the busy background alone (what most frames of a scan are). The run
// ends with the ratios.
#include "Suite.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/media/BarcodeReader.h"
#include "platform/media/QRCode.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>
#include <zbar.h>

namespace {

constexpr graphics::Size kFrame{640, 480};

// Boxes of colour, the same on every run, with a QR code of an account in the middle.
std::shared_ptr<graphics::Image> frame(bool withCode) {
    graphics::Painter painter(kFrame);
    painter.fillRect({0, 0, kFrame.width, kFrame.height}, graphics::Color::rgb(120, 90, 60));
    std::uint32_t seed = 7;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 60; ++i)
        painter.fillRect(
            {double(next() % 640), double(next() % 480), double(10 + next() % 120), double(10 + next() % 90)},
            graphics::Color::rgb(int(next() % 256), int(next() % 256), int(next() % 256)));
    if (withCode) {
        auto code = media::QRCode::create("0:13800000001", {200, 200}, graphics::Color::black(),
                                          graphics::Color::white());
        painter.drawImage(*code, {220, 140, 200, 200});
    }
    return painter.toImage();
}

void readerRead(benchmark::State& state, bool withCode) {
    const auto picture = frame(withCode);
    media::BarcodeReader reader;
    if (reader.read(*picture).size() != (withCode ? 1u : 0u)) {
        state.SkipWithError("the frame does not read as it should");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.read(*picture).size());
}

void zbarAlone(benchmark::State& state, bool withCode) {
    const auto picture = frame(withCode);
    std::vector<std::uint8_t> grey;
    media::BarcodeReader::greyscale(*picture, grey);
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_enable_cache(scanner, 0);
    for (auto _ : state) {
        zbar::zbar_image_t* image = zbar::zbar_image_create();
        zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(image, 640, 480);
        zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
        benchmark::DoNotOptimize(zbar::zbar_scan_image(scanner, image));
        zbar::zbar_image_destroy(image);
    }
    zbar::zbar_image_scanner_destroy(scanner);
}

} // namespace

int main(int argc, char** argv) {
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    bench::Suite suite;
    suite.add(
        "BM_ReaderCodeFrame640x480", [](benchmark::State& s) { readerRead(s, true); }, ms);
    suite.add(
        "BM_ZbarCodeFrame640x480", [](benchmark::State& s) { zbarAlone(s, true); }, ms);
    suite.add(
        "BM_ReaderEmptyFrame640x480", [](benchmark::State& s) { readerRead(s, false); }, ms);
    suite.add(
        "BM_ZbarEmptyFrame640x480", [](benchmark::State& s) { zbarAlone(s, false); }, ms);
    suite.compare("a frame with a code / zbar alone", "BM_ReaderCodeFrame640x480", "BM_ZbarCodeFrame640x480",
                  1.2);
    suite.compare("a frame without a code / zbar alone", "BM_ReaderEmptyFrame640x480",
                  "BM_ZbarEmptyFrame640x480", 1.2);
    return suite.run(argc, argv);
}
