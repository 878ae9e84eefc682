#pragma once

#include <string>

// A short text over the key window for the default time at the default place. This is the
// narrow entry the shared utilities use; the toast panel itself belongs to the log-in
// screen's work and replaces the body of makeToast().
class Toast {
public:
    static void makeToast(const std::string& message);

    // The last text asked for, for tests.
    static const std::string& lastMessage();
    static void resetForTesting();
};
