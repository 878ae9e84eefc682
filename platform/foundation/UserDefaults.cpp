/*
 * Keeps one dictionary of values in memory and writes it whole to a property-list file after each
 * change. standard() hands out a shared instance held through core::Current and builds a new one
 * whenever the preferences path differs from the held one's. m_saved records whether the last save
 * succeeded, so an unchanged value is skipped only when the file already holds it.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/core/Current.h"
#include "platform/core/Log.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <memory>

namespace foundation {

namespace {

std::unique_ptr<UserDefaults>& sharedInstance() {
    return core::Current<UserDefaults::Standard>::get().instance;
}

} // namespace

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)), m_values(Dictionary()) {
    // A missing file is an empty dictionary, with nothing logged; an unreadable file, or one
    // holding anything but a dictionary, is logged and also left empty.
    if (!FileManager::exists(m_path)) return;
    auto loaded = PropertyList::readFile(m_path);
    if (!loaded) {
        core::Log::line("user defaults: " + loaded.error().message);
    } else if (!loaded->isDictionary()) {
        core::Log::line("user defaults: " + m_path + " does not hold a dictionary");
    } else {
        m_values = std::move(loaded).value();
    }
}

UserDefaults& UserDefaults::standard() {
    auto& instance = sharedInstance();
    const std::string path = Paths::preferencesDirectory() + "/" + kFileName;
    // Compares the full path, so a change of data root between calls replaces the instance and
    // leaves older references dangling.
    if (!instance || instance->path() != path) instance = std::make_unique<UserDefaults>(path);
    return *instance;
}

void UserDefaults::resetStandard() {
    sharedInstance().reset();
}

const Value& UserDefaults::objectForKey(std::string_view key) const {
    return m_values[key];
}

core::Status UserDefaults::setObject(const std::string& key, Value value) {
    // A nil value removes the key instead, as a property list has no null.
    if (value.isNil()) return removeObject(key);
    // A value no property list can hold is refused before it reaches memory, so that what
    // is read always matches what the file will hold.
    if (m_saved && m_values.contains(key) && m_values[key] == value) return {};
    // The binary serialization only checks the value: a failure returns its error and leaves
    // m_values and the file untouched.
    if (auto bytes = PropertyList::serialize(value, PropertyList::Format::Binary); !bytes)
        return bytes.error();
    m_values.set(key, std::move(value));
    return save();
}

core::Status UserDefaults::removeObject(std::string_view key) {
    // Removing an absent key succeeds without writing.
    if (!m_values.contains(key)) return {};
    m_values.erase(key);
    return save();
}

std::string UserDefaults::stringForKey(std::string_view key) const {
    const Value& v = m_values[key];
    return v.isText() || v.isNumber() ? v.stringValue() : std::string();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    return m_values[key].integerValue();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    return m_values[key].boolValue();
}

Data UserDefaults::dataForKey(std::string_view key) const {
    return m_values[key].data();
}

core::Status UserDefaults::synchronize() {
    return save();
}

core::Status UserDefaults::save() {
    const auto slash = m_path.rfind('/');
    // slash > 0 skips creating a parent for a path directly under the root.
    if (slash != std::string::npos && slash > 0) {
        if (auto status = FileManager::createDirectories(m_path.substr(0, slash)); !status) {
            m_saved = false;
            return status;
        }
    }
    // Only the user may read it: the remembered log-in lives here.
    auto status = PropertyList::writeFile(m_path, m_values, PropertyList::Format::Xml, 0600);
    // Every save updates m_saved, so after a failed write the next setObject of an unchanged value
    // writes again.
    m_saved = static_cast<bool>(status);
    if (!status) core::Log::line("user defaults: " + status.error().message);
    return status;
}

} // namespace foundation
