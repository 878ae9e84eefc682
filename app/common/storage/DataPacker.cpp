#include "common/storage/DataPacker.h"

#include "platform/core/Log.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Screen.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <vector>

namespace school {

using foundation::Array;
using foundation::Data;
using foundation::Value;

namespace {

const std::set<char32_t>& specialCharacters() {
    static const std::set<char32_t> set = [] {
        std::set<char32_t> out;
        const std::string list = ",.？、 ~￥#&<>《》()[]{}【】^@/￡¤|§¨「」『』￠￢￣~@#&*（）——+|《》$_€\t";
        for (const auto cp : foundation::text::CodePoints(list))
            out.insert(cp.value);
        return out;
    }();
    return set;
}

} // namespace

Data DataPacker::dataPack(const Value& object) {
    auto archive = foundation::KeyedArchive::archive(object);
    if (!archive) {
        core::Log::line(archive.error().message);
        return {};
    }
    return std::move(archive).value();
}

Value DataPacker::dataUnpack(const Data& data) {
    auto object = foundation::KeyedArchive::unarchive(data);
    return object ? std::move(object).value() : Value();
}

bool DataPacker::isiPhone() {
    return ui::Screen::main().idiom() == ui::UserInterfaceIdiom::Phone;
}

void DataPacker::isiPhoneBlock(const std::function<void()>& iPhoneBlock,
                               const std::function<void()>& iPadBlock) {
    const auto& block = isiPhone() ? iPhoneBlock : iPadBlock;
    if (block) block();
}

Value DataPacker::sortArr(const Value& records, const Value& groups, const std::string& key) {
    // Each record's name is cleaned once, as the names of the groups were: trimmed, then
    // stripped of the special characters. Untrimmed, a name ending in a line end or U+3000
    // would match no group and its record would drop out of the list.
    struct Pending {
        std::vector<std::size_t> records; // in record order
        bool placed = false;
    };
    const Array& all = records.items();
    std::unordered_map<std::string, Pending> byName;
    for (std::size_t i = 0; i < all.size(); ++i)
        byName[RemoveSpecialCharacter(foundation::text::trimWhitespaceAndNewlines(all[i][key].stringValue()))]
            .records.push_back(i);

    // A name takes every record of that name at its first occurrence; later occurrences
    // find them placed, so no record is placed twice.
    Array result;
    for (const Value& group : groups.items()) {
        Array list;
        for (const Value& name : group.items()) {
            auto it = byName.find(name.stringValue());
            if (it == byName.end() || it->second.placed) continue;
            it->second.placed = true;
            for (const std::size_t i : it->second.records)
                list.push_back(all[i]);
        }
        result.push_back(Value(std::move(list)));
    }
    return Value(std::move(result));
}

std::string DataPacker::RemoveSpecialCharacter(const std::string& text) {
    // Removing the first special character until none is left removes them all.
    const auto& special = specialCharacters();
    std::string out;
    out.reserve(text.size());
    for (const auto cp : foundation::text::CodePoints(text))
        if (!special.contains(cp.value)) out.append(text, cp.offset, cp.size);
    return out;
}

std::string DataPacker::compareCurrentTime(foundation::Date date, const std::string& pattern) {
    const long t = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(foundation::currentDate() - date).count());
    if (t < 60) return foundation::format("%ld秒前", t);
    const long m = t / 60;
    if (m <= 59) return foundation::format("%ld分前", m);
    if (m < 1440) return foundation::format("%ld小前", m / 60);
    if (m < 2880) return foundation::format("昨天 %@", foundation::formatDate(date, "HH:mm:ss"));
    return foundation::formatDate(date, pattern);
}

std::string DataPacker::redirectNSlogToDocumentFolder() {
    const std::string name = foundation::format(
        "%@.log", foundation::formatDate(foundation::currentDate(), "yyyy-MM-dd_HH_mm_ss"));
    const std::string path = foundation::Paths::documentsDirectory() + "/" + name;
    (void)foundation::FileManager::remove(path);
    if (!std::freopen(path.c_str(), "a+", stdout) || !std::freopen(path.c_str(), "a+", stderr)) return {};
    return path;
}

void DataPacker::enableLogFile() {
    (void)redirectNSlogToDocumentFolder();
}

} // namespace school
