/*
 * Converts the last log-in between its dictionary and the stored bytes. pack archives the
 * dictionary with DataPacker and Base64-encodes it. unpack decodes and unarchives, and keeps the
 * password only when isDigest accepts it.
 */
#include "shell/LastLoginRecord.h"

#include "common/storage/DataPacker.h"
#include "platform/foundation/Base64.h"

#include <algorithm>

namespace school {

using foundation::Data;
using foundation::Value;

Value LastLoginRecord::dictionary() const {
    return Value::object({{"account", account}, {"password", passwordDigest}});
}

Data LastLoginRecord::pack() const {
    // The stored bytes are the characters of the Base64 text, not the archive itself.
    const std::string text = foundation::base64::encode(DataPacker::dataPack(dictionary()));
    return Data(text.begin(), text.end());
}

std::optional<LastLoginRecord> LastLoginRecord::unpack(const Data& bytes) {
    const auto archive = foundation::base64::decode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Bytes that are not valid Base64 give nothing.
    if (!archive) return std::nullopt;
    const Value record = DataPacker::dataUnpack(*archive);
    // An archive holding anything but a dictionary gives nothing.
    if (!record.isDictionary()) return std::nullopt;
    LastLoginRecord result;
    result.account = record["account"].stringValue();
    if (const std::string password = record["password"].stringValue(); isDigest(password))
        result.passwordDigest = password;
    return result;
}

bool LastLoginRecord::isDigest(const std::string& text) {
    // Upper-case hex is refused: a 32-character digest in capitals fails, while its lower-case
    // form passes.
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace school
