#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace school {

enum class Need { Required, Optional };

// Reads the fields of a server answer by their loose types: numbers and codes come as JSON
// numbers or as texts, texts as texts or numbers. A field is named by its path of keys
// ("info.ssid"). A required field that is missing, or not of its loose type, makes the answer
// unusable: result() then gives an error naming the first such field. An optional one that is
// missing reads as 0, "" or nothing.
class AnswerFields {
public:
    explicit AnswerFields(const foundation::Value& answer) : m_answer(answer) {}

    // A number or a text, read as the platform reads an integer (intValue).
    int integer(std::string_view path, Need need);
    // A text, or a number in its "%@" form.
    std::string text(std::string_view path, Need need);
    // The text when the field is there, as above.
    std::optional<std::string> optionalText(std::string_view path);
    // Whatever the field holds (kept as it came, such as a user type stored as is); a required
    // one must be present.
    const foundation::Value& value(std::string_view path, Need need);
    // The items of an array; an optional field that is missing or no array has none.
    const foundation::Array& array(std::string_view path, Need need);
    // An optional array kept whole as it came (records stored as received); nothing when the
    // field is missing, null or no array.
    std::optional<foundation::Value> optionalArray(std::string_view path);

    // The answer read, or the error of the first required field missing.
    template <class Answer> core::Result<Answer> result(Answer answer) const {
        if (!m_missing.empty()) return core::makeError("the answer has no usable \"" + m_missing + "\"");
        return answer;
    }

private:
    const foundation::Value& at(std::string_view path) const;
    void require(std::string_view path, bool usable, Need need);

    const foundation::Value& m_answer;
    std::string m_missing;
};

} // namespace school
