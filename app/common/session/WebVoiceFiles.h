#pragma once

#include <string>

namespace school {

class UserData;

// The voice files of the in-app pages (their recordings and the voices they played), which the
// session keeps in UserData::web().webVoiceFiles: a page opened later may still send a
// recording, and the log-out removes them. Each is also listed in the user's folder, so that
// those of a run that ended without a log-out are removed at that user's next log-in. Only
// listed files go: a chat's voice beside them stays, whatever its name.
class WebVoiceFiles {
public:
    WebVoiceFiles() = delete;

    // The list in the user's folder: the files' names under the documents folder.
    static constexpr const char* kListName = "WebVoiceFiles.plist";

    // Kept until the log-out; listed before the file is written, so that a run ending at any
    // point leaves nothing unlisted.
    static void keep(UserData& user, const std::string& path);
    // At the log-out: every file kept, and the list. Before the user's folder is forgotten.
    static void removeAll(UserData& user);
    // At a log-in, once the user's folder is known: what its list names that this run does not
    // keep (a run before this one left it).
    static void removeLeftOver(UserData& user);
};

} // namespace school
