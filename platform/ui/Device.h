#pragma once

#include <string>

namespace ui {

// The device the program runs on, as the servers are told about it.
class Device {
public:
    static Device& current();

    // A random identifier of this installation ("8-4-4-4-12" upper-case hex), made on first
    // use and kept in the data root's library folder, so it stays the same across launches
    // and changes only when the data goes.
    std::string identifierForVendor();
    // The system version the screens are laid out for (Screen's).
    std::string systemVersion() const;

    static constexpr const char* kIdentifierFileName = "identifierForVendor";

private:
    Device() = default;
};

} // namespace ui
