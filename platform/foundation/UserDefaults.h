#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace foundation {

// Small values kept across launches, in one property-list file. Reads see writes at once;
// every write saves the whole file atomically, readable by the user only (it holds the
// remembered log-in). Storing the value a key already holds writes nothing once the file holds
// it (a log-in of the same account again). A file that cannot be read is logged and treated as
// empty, and is replaced at the next write.
class UserDefaults {
public:
    static constexpr const char* kFileName = "app.plist";

    // Loads the file at `path` when there is one.
    explicit UserDefaults(std::string path);

    // The defaults in the preferences directory of the current data root. The instance is
    // replaced when the data root changes, so do not keep the reference across such a
    // change.
    static UserDefaults& standard();
    // Forgets the shared instance; the next standard() reads the file again.
    static void resetStandard();
    // Where standard() keeps its instance: one per process, or per environment that installs
    // its own (core::Current).
    struct Standard {
        std::unique_ptr<UserDefaults> instance;
    };

    const std::string& path() const { return m_path; }

    // Nothing when absent.
    const Value& objectForKey(std::string_view key) const;
    // Storing nothing or null removes the key (a property list cannot hold null).
    core::Status setObject(const std::string& key, Value value);
    core::Status removeObject(std::string_view key);

    // The platform's typed readers: a text (or a number's "%@" form) else "", the integer
    // or boolean conversion of a text or number else 0/false, data else empty.
    std::string stringForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    Data dataForKey(std::string_view key) const;

    // Writes the file again (every change already does).
    core::Status synchronize();

private:
    core::Status save();

    std::string m_path;
    Value m_values;
    // Whether the file holds m_values: false after a save that failed, so that storing the
    // same value again writes it.
    bool m_saved = true;
};

} // namespace foundation
