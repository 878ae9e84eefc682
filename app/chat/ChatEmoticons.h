#pragma once

#include <string>

namespace school {

// Emoticons travel and are stored as their keys ("[微笑]") until a message is acknowledged,
// and are shown as their texts; the map is the session's emojiDic, in its own order. Keys
// and texts are whole UTF-8 sequences, so a byte search never matches inside a character.

// Every occurrence of each key replaced by its text, key after key.
void replaceEmoticonKeys(std::string& content);
// Every occurrence of each text replaced by the first key that has it; a text that already
// holds keys is unchanged.
void replaceEmoticonTexts(std::string& content);

} // namespace school
