#include "common/session/WebVoiceFiles.h"

#include "common/session/UserData.h"
#include "platform/core/Log.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <optional>

namespace school {

using foundation::FileManager;
using foundation::Value;

namespace {

std::string listPath(const UserData& user) {
    const std::string& folder = user.paths().dbDir;
    return folder.empty() ? std::string() : folder + "/" + WebVoiceFiles::kListName;
}

// A voice file's name under the documents folder, so that the list names nothing outside it
// (the names only, also when the data folder has moved).
std::optional<std::string> nameOf(const std::string& path) {
    const std::string documents = foundation::Paths::documentsDirectory() + "/";
    if (path.rfind(documents, 0) != 0) return std::nullopt;
    return path.substr(documents.size());
}

// The file a listed name stands for: a voice file under the documents folder, never a folder
// (a removal takes a whole tree) nor anything outside.
std::optional<std::string> pathOf(const std::string& name) {
    const bool voice = name.ends_with(".amr") || name.ends_with(".wav");
    if (!voice || name.front() == '/' || name.find("..") != std::string::npos) return std::nullopt;
    const std::string path = foundation::Paths::documentsDirectory() + "/" + name;
    if (FileManager::isDirectory(path)) return std::nullopt;
    return path;
}

// The list as the session keeps it now; none when it keeps nothing.
void writeList(const UserData& user) {
    const std::string path = listPath(user);
    if (path.empty()) return;
    Value names = Value::array({});
    for (const std::string& file : user.web().webVoiceFiles)
        if (auto name = nameOf(file)) names.items().push_back(Value(*name));
    if (names.items().empty()) {
        core::Log::failed(FileManager::remove(path));
        return;
    }
    // A list lost to a power cut only leaves its files, as before there was one.
    core::Log::failed(foundation::PropertyList::writeFile(path, names, foundation::PropertyList::Format::Xml,
                                                          0644, FileManager::Durability::Unsynced));
}

} // namespace

void WebVoiceFiles::keep(UserData& user, const std::string& path) {
    auto& files = user.web().webVoiceFiles;
    if (std::find(files.begin(), files.end(), path) != files.end()) return;
    files.push_back(path);
    writeList(user);
}

void WebVoiceFiles::removeAll(UserData& user) {
    auto& files = user.web().webVoiceFiles;
    for (const std::string& path : files)
        if (FileManager::exists(path)) core::Log::failed(FileManager::remove(path));
    files.clear();
    writeList(user);
}

void WebVoiceFiles::removeLeftOver(UserData& user) {
    const std::string list = listPath(user);
    if (list.empty() || !FileManager::exists(list)) return;
    const auto& kept = user.web().webVoiceFiles;
    if (auto listed = foundation::PropertyList::readFile(list); listed && listed->isArray()) {
        for (const Value& entry : listed->items()) {
            const auto path = pathOf(entry.stringValue());
            if (!path || std::find(kept.begin(), kept.end(), *path) != kept.end()) continue;
            if (FileManager::exists(*path)) core::Log::failed(FileManager::remove(*path));
        }
    }
    writeList(user);
}

} // namespace school
