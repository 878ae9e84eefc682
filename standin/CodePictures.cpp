/*
 * Draws each valid activation code as a QR picture in the data folder's "codes" folder. write
 * empties and remakes the folder, reads the valid codes in code order, skips those unfit as file
 * names, and writes one PNG per code holding "<type>:<code>". It stops at the first code that
 * cannot be encoded or written.
 */
#include "standin/CodePictures.h"

#include "platform/foundation/Database.h"
#include "standin/Png.h"
#include "standin/Store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <qrencode.h>

namespace standin {

namespace {

constexpr int kModulePixels = 8;
constexpr int kQuietModules = 4;

// Codes name files: letters, digits, "-" and "_" only.
bool fitsFileName(const std::string& code) {
    // The name becomes "<code>.png" inside the folder, so a "/" or "." would reach other paths;
    // such codes get no picture.
    return !code.empty() && code.size() <= 64 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
               c == '_';
    });
}

core::Result<std::string> qrPng(const std::string& text) {
    // Version 0 lets the library pick the smallest symbol that holds the text, at error correction
    // level M.
    QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
    if (!code) return core::makeError("cannot make a QR code of " + text);
    // Each module is 8 pixels with a 4-module white border on every side: a 25-module code gives
    // (25 + 8) * 8 = 264 pixels a side.
    const int side = (code->width + 2 * kQuietModules) * kModulePixels;
    Picture picture(side, side, 0xFFFFFF);
    // Row-major modules; the low bit of each byte marks a dark one, drawn shifted by the border,
    // so module (0, 0) fills pixels 32 to 39.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                picture.fillRect((x + kQuietModules) * kModulePixels, (y + kQuietModules) * kModulePixels,
                                 kModulePixels, kModulePixels, 0x000000);
    QRcode_free(code);
    return picture.png();
}

} // namespace

std::string CodePictures::folder(const Store& store) {
    return store.dataDir() + "/codes";
}

core::Status CodePictures::write(Store& store) {
    const std::string dir = folder(store);
    std::error_code ec;
    // Pictures of codes withdrawn since the last start go.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    if (ec) return core::makeError(dir + ": " + ec.message());
    auto rows = store.withDatabase([](foundation::Database& db) {
        return db.query("SELECT code, type FROM activationCodes WHERE valid=1 ORDER BY code");
    });
    if (!rows) return rows.error();
    for (const auto& row : *rows) {
        const std::string code = row["code"].stringValue();
        if (!fitsFileName(code)) continue;
        auto png = qrPng(std::to_string(row["type"].integerValue()) + ":" + code);
        if (!png) return png.error();
        const std::string path = dir + "/" + code + ".png";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << *png;
        if (!out) return core::makeError(path + ": cannot write");
        // Owner read and write only.
        std::filesystem::permissions(path,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, ec);
    }
    return {};
}

} // namespace standin
