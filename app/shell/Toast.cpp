/*
 * Keeps only the last toast text, in a function-local static that tests read and clear.
 */
#include "shell/Toast.h"

namespace {
std::string& last() {
    static std::string text;
    return text;
}
} // namespace

void Toast::makeToast(const std::string& message) {
    last() = message;
}

const std::string& Toast::lastMessage() {
    return last();
}

void Toast::resetForTesting() {
    last().clear();
}
