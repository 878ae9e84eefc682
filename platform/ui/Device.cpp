/*
 * Provides the device singleton and an identifier for each installation. The identifier is kept as
 * a text file in the library directory and reused while its text has the expected shape; otherwise
 * a new one is written.
 */
#include "platform/ui/Device.h"

#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Screen.h"

#include <cctype>
#include <cstdio>

namespace ui {

namespace {

bool isIdentifier(const std::string& text) {
    // Accepts 36 characters with dashes at 8, 13, 18 and 23 and hex digits of either case
    // everywhere else.
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::string newIdentifier() {
    auto bytes = crypto::randomBytes(16);
    // Forced to 16 bytes whatever randomBytes returns, so the indexing below stays in range.
    bytes.resize(16);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 1
    std::string text;
    char hex[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

} // namespace

Device& Device::current() {
    static Device device;
    return device;
}

std::string Device::identifierForVendor() {
    using foundation::FileManager;
    const std::string path = foundation::Paths::libraryDirectory() + "/" + kIdentifierFileName;
    if (auto stored = FileManager::readTextFile(path); stored && isIdentifier(*stored)) return *stored;
    const std::string made = newIdentifier();
    // A failed write is only logged. The new identifier is still returned, so a later launch would
    // make another one.
    if (auto status = FileManager::writeFileAtomically(path, std::string_view(made), 0600); !status)
        core::Log::line(status.error().message);
    return made;
}

std::string Device::systemVersion() const {
    return Screen::main().systemVersion();
}

} // namespace ui
