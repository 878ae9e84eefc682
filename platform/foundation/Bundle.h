#pragma once

#include "platform/foundation/Value.h"

#include <string_view>

namespace foundation {

// The program's own description: its information dictionary with the version texts
// ("CFBundleShortVersionString", the version people see; "CFBundleVersion", the build
// number). The program may replace it at start; tests set what they need.
class Bundle {
public:
    // The current one (core::Current): the process's, or the one an environment installed.
    static Bundle& main();
    Bundle();

    const Value& infoDictionary() const { return m_info; }
    // Nothing when absent.
    const Value& objectForInfoDictionaryKey(std::string_view key) const { return m_info[key]; }
    void setInfoDictionary(Value info) { m_info = std::move(info); }
    // Back to the program's built-in dictionary.
    void reset();

    static Value defaultInfoDictionary();

private:
    Value m_info;
};

} // namespace foundation
