/*
 * Swaps emoticon keys and texts in message content in both directions, using the session's
 * emojiDic. Both directions are built on one replace-all helper.
 */
#include "chat/ChatEmoticons.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"

#include <map>
#include <vector>

namespace school {

namespace {

void replaceAll(std::string& content, const std::string& from, const std::string& to) {
    // An empty pattern would match at every position, so it changes nothing.
    if (from.empty()) return;
    // The search resumes after the inserted text, so that text is never scanned again: replacing
    // "a" with "ab" in "aa" gives "abab", not an endless loop.
    for (std::size_t at = content.find(from); at != std::string::npos;
         at = content.find(from, at + to.size()))
        content.replace(at, from.size(), to);
}

} // namespace

void replaceEmoticonKeys(std::string& content) {
    const auto& emoticons = Util::getCurrentUserInfo()->emojiDic;
    if (!emoticons.isDictionary()) return;
    for (const auto& [key, value] : emoticons.dict())
        replaceAll(content, key, value.stringValue());
}

void replaceEmoticonTexts(std::string& content) {
    const auto& emoticons = Util::getCurrentUserInfo()->emojiDic;
    if (!emoticons.isDictionary()) return;
    // Each text once, with the first key that has it.
    std::map<std::string, std::string> firstKey;
    std::vector<std::string> order;
    for (const auto& [key, value] : emoticons.dict()) {
        const std::string text = value.stringValue();
        // Empty texts are skipped. A text that appears under several keys keeps the first key, and
        // order records texts in the sequence they were first seen.
        if (!text.empty() && firstKey.emplace(text, key).second) order.push_back(text);
    }
    for (const auto& text : order)
        replaceAll(content, text, firstKey[text]);
}

} // namespace school
