#include "platform/foundation/Bundle.h"

namespace foundation {

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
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
