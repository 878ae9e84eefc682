/*
 * Holds the program's info dictionary, starting from built-in name and version texts; main()
 * returns the core::Current instance, and reset() restores those texts.
 */
#include "platform/foundation/Bundle.h"

#include "platform/core/Current.h"

namespace foundation {

Bundle& Bundle::main() {
    return core::Current<Bundle>::get();
}

Bundle::Bundle() : m_info(defaultInfoDictionary()) {}

void Bundle::reset() {
    m_info = defaultInfoDictionary();
}

Value Bundle::defaultInfoDictionary() {
    return Value::object({
        {"CFBundleName", "SchoolClient"},
        {"CFBundleShortVersionString", "1.0.0"},
        {"CFBundleVersion", "100"},
    });
}

} // namespace foundation
