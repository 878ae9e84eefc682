/*
 * Creates each missing media folder and copies every sample picture into it, stopping at the first
 * error.
 */
#include "frontend/SampleMedia.h"

#include "platform/foundation/FileManager.h"
#include "platform/media/PhotoLibrary.h"

#include <filesystem>

namespace school {

core::Status seedMediaFolders(const std::string& samplesFolder, const std::vector<std::string>& folders) {
    using foundation::FileManager;
    const auto samples = media::pictureFilesIn(samplesFolder);
    for (const auto& folder : folders) {
        // Empty names and existing folders are skipped, so a later start never overwrites or
        // refills them.
        if (folder.empty() || FileManager::exists(folder)) continue;
        if (auto made = FileManager::createDirectories(folder); !made) return made;
        for (const auto& sample : samples) {
            auto bytes = FileManager::readFile(sample);
            if (!bytes) return core::Status(bytes.error());
            const auto name = std::filesystem::path(sample).filename().string();
            // Each copy keeps the sample's file name and is written atomically.
            if (auto written = FileManager::writeFileAtomically(folder + "/" + name, *bytes); !written)
                return written;
        }
    }
    return {};
}

} // namespace school
