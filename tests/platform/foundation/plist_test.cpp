/*
 * Tests for PropertyList reading and writing in XML and binary form. A sample value round-trips
 * with its types and key order. Hand-written XML with dates and CF$UID dictionaries is read, UIDs
 * are written as true binary UIDs, and null is refused with the path to it. Hand-built binary
 * lists exercise bad references, cycles and depth limits, and every prefix and damaged byte of a
 * valid list is parsed without crashing. File helpers write and read whole files and keep an
 * existing file when writing fails.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TemporaryDirectory.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <plist/plist.h>
#include <string>
#include <vector>

namespace {

using foundation::Array;
using foundation::Data;
using foundation::PropertyList;
using foundation::Value;
using Format = PropertyList::Format;

std::string text(const Data& d) {
    return std::string(d.begin(), d.end());
}

// Keys are not sorted, so order is checked. The sample also holds int64 extremes, 0.1 (not exact
// in binary), and 1e20, which is beyond int64 and so must stay a real. It has XML-special
// characters, empty text and empty data, and every container kind.
Value sample() {
    return Value::object({
        {"zeta", "keys keep their order"},
        {"中文", "学校通知：明天放假"},
        {"escaped", "<a & b> \"q\" 'x'"},
        {"empty", ""},
        {"int", -42},
        {"max", std::numeric_limits<std::int64_t>::max()},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"real", 0.1},
        {"big", 1e20},
        {"yes", true},
        {"no", false},
        {"data", Data{0x00, 0x01, 0xfe, 0xff}},
        {"nodata", Data{}},
        {"list", Value::array({1, "two", Value::array({3.5}), Value::object({{"k", "v"}}), Value(Array{})})},
        {"nested", Value::object({{"b", Value::object({})}, {"a", 1}})},
    });
}

// A binary list made only of arrays, for shapes no writer produces: arrays[i] lists the
// objects array i refers to. Four-byte offsets and references.
std::string binaryArrays(const std::vector<std::vector<std::uint32_t>>& arrays, std::uint64_t top = 0) {
    // Standard binary layout: header, objects, offset table, then a 32-byte trailer. An array
    // marker is 0xA0 ORed with the count for fewer than 15 items; otherwise 0xAF follows with a
    // four-byte integer count. put writes the most significant byte first. The trailer holds six
    // unused bytes, offset and reference sizes, object count, top index and table offset.
    std::string out = "bplist00";
    auto put = [&](std::uint64_t v, int size) {
        for (int i = size - 1; i >= 0; --i)
            out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::vector<std::uint64_t> offsets;
    for (const auto& refs : arrays) {
        offsets.push_back(out.size());
        if (refs.size() < 15) {
            out += static_cast<char>(0xA0 | refs.size());
        } else {
            out += static_cast<char>(0xAF);
            out += static_cast<char>(0x12);
            put(refs.size(), 4);
        }
        for (auto r : refs)
            put(r, 4);
    }
    const std::uint64_t table = out.size();
    for (auto o : offsets)
        put(o, 4);
    out += std::string(6, '\0');
    out += static_cast<char>(4);
    out += static_cast<char>(4);
    put(arrays.size(), 8);
    put(top, 8);
    put(table, 8);
    return out;
}

std::vector<std::vector<std::uint32_t>> chain(std::uint32_t length) {
    // Array i refers to array i + 1 and the last is empty, so chain(n) nests n arrays; chain(1) is
    // a single empty array.
    std::vector<std::vector<std::uint32_t>> arrays(length);
    for (std::uint32_t i = 0; i + 1 < length; ++i)
        arrays[i] = {i + 1};
    return arrays;
}

std::string deepXml(int depth) {
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        s += "<array>";
    for (int i = 0; i < depth; ++i)
        s += "</array>";
    return s + "</plist>";
}

TEST(PropertyList, RoundTripKeepsValuesTypesAndOrder) {
    const Value original = sample();
    for (Format format : {Format::Xml, Format::Binary}) {
        SCOPED_TRACE(format == Format::Xml ? "XML" : "binary");
        auto bytes = PropertyList::serialize(original, format);
        ASSERT_TRUE(bytes);
        // Only the binary form carries the "bplist00" header.
        EXPECT_EQ(text(*bytes).starts_with("bplist00"), format == Format::Binary);
        auto back = PropertyList::parse(*bytes);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, original);
        // Value equality compares numbers loosely and ignores key order; check both.
        EXPECT_EQ(back->dict().keys(), original.dict().keys());
        EXPECT_EQ((*back)["nested"].dict().keys(), (std::vector<std::string>{"b", "a"}));
        EXPECT_TRUE((*back)["yes"].isBool());
        EXPECT_TRUE((*back)["int"].isInteger());
        EXPECT_TRUE((*back)["real"].isReal());
        EXPECT_EQ((*back)["min"].integerValue(), std::numeric_limits<std::int64_t>::min());
        // Exact equality: 0.1 must survive bit for bit in both forms, which XML allows only if
        // enough digits are written.
        EXPECT_EQ((*back)["real"].doubleValue(), 0.1);
        EXPECT_TRUE((*back)["nodata"].isData());
    }
    // A lone text is a property list too.
    auto lone = PropertyList::parse(*PropertyList::serialize(Value("only"), Format::Binary));
    ASSERT_TRUE(lone);
    EXPECT_EQ(*lone, Value("only"));
}

TEST(PropertyList, ReadsDatesAndUidsOfHandWrittenXml) {
    // Holds a DOCTYPE, and a comment whose <array> the parser must not treat as markup.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//W3C//DTD PLIST 1.0//EN" "x.dtd">
<plist version="1.0">
<!-- a comment <array> that must not count -->
<dict>
    <key>heartbeat</key><date>2001-01-01T00:01:40Z</date>
    <key>ref</key><dict><key>CF$UID</key><integer>3</integer></dict>
    <key>ratio</key><real>2.5</real>
    <key>on</key><true/>
    <key>blob</key><data>AAEC/w==</data>
</dict>
</plist>)";
    auto v = PropertyList::parse(xml);
    ASSERT_TRUE(v) << v.error().message;
    // Dates read as seconds since 1970.
    EXPECT_EQ((*v)["heartbeat"].doubleValue(), 978307200.0 + 100);
    // A dictionary holding only an integer CF$UID reads as UID 3, while a non-UID such as the real
    // yields an empty optional.
    EXPECT_EQ(PropertyList::uidIndex((*v)["ref"]), 3u);
    EXPECT_EQ((*v)["ratio"].doubleValue(), 2.5);
    EXPECT_TRUE((*v)["on"].isBool() && (*v)["on"].boolValue());
    EXPECT_EQ((*v)["blob"].data(), (Data{0x00, 0x01, 0x02, 0xff}));
    EXPECT_FALSE(PropertyList::uidIndex((*v)["ratio"]));
}

TEST(PropertyList, UidsAreWrittenAsRealUids) {
    // The dictionary's CF$UID is text, not a number, so it must stay an ordinary dictionary.
    const Value v = Value::array({PropertyList::uid(7), Value::object({{"CF$UID", "not a number"}})});
    auto bytes = PropertyList::serialize(v, Format::Binary);
    ASSERT_TRUE(bytes);
    // Checked with the library directly: keyed archives need the binary UID type.
    plist_t raw = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes->data()), static_cast<std::uint32_t>(bytes->size()),
                   &raw);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(plist_get_node_type(plist_array_get_item(raw, 0)), PLIST_UID);
    EXPECT_EQ(plist_get_node_type(plist_array_get_item(raw, 1)), PLIST_DICT);
    plist_free(raw);

    auto back = PropertyList::parse(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
    EXPECT_EQ(PropertyList::uidIndex(back->items()[0]), 7u);
}

TEST(PropertyList, NullCannotBeWrittenAndTheErrorSaysWhere) {
    const Value v = Value::object({{"a", Value::object({{"b", Value::array({1, Value::null()})}})}});
    for (Format format : {Format::Xml, Format::Binary}) {
        auto bytes = PropertyList::serialize(v, format);
        ASSERT_FALSE(bytes);
        // The path joins keys and the array index with slashes, from the top down to the null.
        EXPECT_NE(bytes.error().message.find("/a/b/1"), std::string::npos) << bytes.error().message;
    }
    EXPECT_FALSE(PropertyList::serialize(Value(), Format::Xml));
}

TEST(PropertyList, MalformedInputIsRefused) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"plain text", "hello"},
        {"JSON", R"({"a": 1})"},
        {"binary header only", "bplist00" + std::string(10, '\x01')},
        {"binary top out of range", binaryArrays({{}}, 5)},
        {"binary reference out of range", binaryArrays({{1}, {9}})},
        {"binary self reference", binaryArrays({{0}})},
        {"binary cycle", binaryArrays({{1}, {2}, {0}})},
        {"binary nesting too deep", binaryArrays(chain(100000))},
        {"XML nesting too deep", deepXml(100000)},
    };
    for (const auto& c : cases) {
        auto v = PropertyList::parse(c.bytes);
        ASSERT_FALSE(v) << c.name;
        EXPECT_FALSE(v.error().message.empty()) << c.name;
    }
    // Just within the limit still reads, in both forms.
    const int depth = PropertyList::kMaxDepth - 1;
    for (const std::string& bytes : {binaryArrays(chain(depth)), deepXml(depth)}) {
        auto v = PropertyList::parse(bytes);
        ASSERT_TRUE(v) << v.error().message;
        int levels = 1;
        for (const Value* p = &*v; !p->items().empty(); p = &p->items()[0])
            ++levels;
        EXPECT_EQ(levels, depth);
    }
    // A shared object is not a cycle.
    auto shared = PropertyList::parse(binaryArrays({{1, 1}, {}}));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->size(), 2u);
}

// Every cut and every damaged byte of a valid list gives a result, never a crash (the
// sanitizer build watches for memory faults here).
TEST(PropertyList, DamagedBytesAreSurvived) {
    const Data binary = *PropertyList::serialize(sample(), Format::Binary);
    const Data xml = *PropertyList::serialize(sample(), Format::Xml);
    for (std::size_t n = 0; n < binary.size(); ++n) {
        // Without its trailer a binary list cannot be read at all.
        EXPECT_FALSE(PropertyList::parse(Data(binary.begin(), binary.begin() + n))) << n;
        Data damaged = binary;
        damaged[n] ^= 0xff;
        (void)PropertyList::parse(damaged);
    }
    std::size_t xmlRefused = 0;
    // XML prefixes every seventh byte; some of them must be refused.
    for (std::size_t n = 0; n < xml.size(); n += 7)
        if (!PropertyList::parse(Data(xml.begin(), xml.begin() + n))) ++xmlRefused;
    EXPECT_GT(xmlRefused, 0u);
}

TEST(PropertyList, FilesAreWrittenWholeAndReadBack) {
    foundation::TemporaryDirectory tmp;
    const std::string path = tmp.file("GroupInfo.plist");
    ASSERT_TRUE(PropertyList::writeFile(path, sample()));
    auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample());

    // A value that cannot be written leaves the file as it was.
    EXPECT_FALSE(PropertyList::writeFile(path, Value::object({{"x", Value::null()}})));
    EXPECT_EQ(PropertyList::readFile(path).valueOr(Value()), sample());

    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(tmp.file("bad.plist"),
                                                             std::string_view("<plist><dict>")));
    auto bad = PropertyList::readFile(tmp.file("bad.plist"));
    ASSERT_FALSE(bad);
    // Read errors name the file; a missing file is also refused.
    EXPECT_NE(bad.error().message.find("bad.plist"), std::string::npos);
    EXPECT_FALSE(PropertyList::readFile(tmp.file("absent.plist")));
}

} // namespace
