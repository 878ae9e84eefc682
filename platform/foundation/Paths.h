#pragma once

#include "platform/core/Result.h"

#include <string>

namespace foundation {

// Where the app keeps its files. Everything lives under one data root:
//   Documents/                the app's documents (per-user folders, maps, guide pages)
//   Library/Preferences/      user defaults
//   Library/Caches/           what may be thrown away, kept apart from the documents
// The root comes from the program's --data-dir or the configuration; otherwise it is
// $XDG_DATA_HOME/school-client, or ~/.local/share/school-client. Directories are created
// when asked for; a failure is logged and shows up at the first write.
class Paths {
public:
    static std::string dataRoot();
    // An empty root restores the default. Returns the root set before (empty for the default).
    static std::string setDataRoot(std::string root);
    static std::string defaultDataRoot();

    // Sets the root until the scope ends, then the one before again; an empty root keeps the
    // one set before. The program's environment holds one.
    class Scope {
    public:
        explicit Scope(std::string root);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::string m_previous;
    };

    // Makes the data root when it is missing and leaves it to its owner alone (0700): it holds
    // every user's messages, the account map and the log-in record. A root made earlier with
    // wider access is narrowed.
    static core::Status makeDataRootPrivate();

    static std::string documentsDirectory();
    static std::string libraryDirectory();
    static std::string preferencesDirectory();
    static std::string cachesDirectory();
};

} // namespace foundation
