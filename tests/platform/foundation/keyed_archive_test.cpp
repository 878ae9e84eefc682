/*
 * Tests for KeyedArchive, which turns a Value into a keyed-archiver binary property list and back.
 * Values must round-trip with their types and key order. The written layout is checked by reading
 * it as a plain property list and following UID references through $objects. An archive built
 * directly with libplist in an older shape must decode. A table of damaged archives must each be
 * refused with a message naming the reason, including cycles, excess depth and exponential
 * fan-out. Helpers build archives from Values through PropertyList, so tests can produce shapes
 * the archiver itself never writes.
 */
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using foundation::Array;
using foundation::Data;
using foundation::KeyedArchive;
using foundation::PropertyList;
using foundation::Value;

// A reference to the $objects entry at index n, as used for roots, keys, elements and classes.
Value uid(std::uint64_t n) {
    return PropertyList::uid(n);
}

Value record(std::initializer_list<std::pair<std::string, Value>> members) {
    return Value::object(members);
}

// A class description as an archive stores it: its name plus the chain of class names it belongs
// to.
Value classRecord(const char* name, std::initializer_list<Value> chain) {
    return record({{"$classname", name}, {"$classes", Value::array(chain)}});
}

// `depth` arrays, the innermost holding a number.
Value nestedArrays(int depth) {
    // Starts at one array and wraps once per further level, so depth 3 gives [[[1]]] and depth 1
    // gives [1].
    Value v = Value::array({1});
    for (int i = 1; i < depth; ++i)
        v = Value::array({v});
    return v;
}

TEST(KeyedArchive, RoundTripsNestedValues) {
    // Covers each kind the archive carries: integer, non-ASCII text, dictionaries inside an array,
    // a real, a bool, data containing a zero byte, null, an empty array and the same text twice.
    const Value dict = Value::object({
        {"uid", 1001},
        {"name", "王小明"},
        {"classes", Value::array({Value::object({{"id", "7"}, {"title", "三年级二班"}}), Value::object({})})},
        {"ratio", 0.25},
        {"on", true},
        {"avatar", Data{0x89, 'P', 'N', 'G', 0x00}},
        {"remark", Value::null()},
        {"empty", Value(Array{})},
        {"repeat", Value::array({"王小明", "王小明"})},
    });
    // Besides a dictionary, top-level text, number, array and null must round-trip, as must arrays
    // nested exactly to kMaxDepth.
    const Value cases[] = {dict,      Value("只有文字"),
                           Value(42), Value::array({1, "two", 3.5, false}),
                           Value(),   nestedArrays(KeyedArchive::kMaxDepth)};
    for (const Value& original : cases) {
        auto bytes = KeyedArchive::archive(original);
        ASSERT_TRUE(bytes) << original.describe();
        auto back = KeyedArchive::unarchive(*bytes);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, original) << original.describe();
        // The type check catches values that compare equal but changed kind, such as a bool read
        // back as an integer.
        EXPECT_EQ(back->type(), original.type());
    }
    auto back = KeyedArchive::unarchive(*KeyedArchive::archive(dict));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dict().keys(), dict.dict().keys());
    EXPECT_TRUE((*back)["on"].isBool());
    EXPECT_TRUE((*back)["ratio"].isReal());
    EXPECT_TRUE((*back)["uid"].isInteger());
    EXPECT_TRUE((*back)["remark"].isNull());
}

TEST(KeyedArchive, WritesThePlatformLayout) {
    auto bytes = KeyedArchive::archive(Value::object({{"k", "v"}, {"list", Value::array({7})}}));
    ASSERT_TRUE(bytes);
    // Output is a binary property list, recognised by its "bplist00" header.
    ASSERT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "bplist00");
    auto list = PropertyList::parse(*bytes);
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)["$archiver"], Value("NSKeyedArchiver"));
    EXPECT_EQ((*list)["$version"], Value(100000));
    // The root is reference 1, because index 0 of $objects holds the "$null" placeholder, as the
    // next check requires.
    EXPECT_EQ((*list)["$top"], record({{"root", uid(1)}}));
    const Value& objects = (*list)["$objects"];
    EXPECT_EQ(objects[std::size_t{0}], Value("$null"));

    // Follows a UID to its entry in $objects; uidIndex yields an optional, dereferenced here
    // because these references are expected to be valid.
    auto at = [&](const Value& ref) -> const Value& { return objects[*PropertyList::uidIndex(ref)]; };
    const Value& root = objects[std::size_t{1}];
    // A dictionary keeps keys and values as parallel reference arrays: NS.keys[i] pairs with
    // NS.objects[i].
    ASSERT_EQ(root["NS.keys"].size(), 2u);
    EXPECT_EQ(at(root["NS.keys"][0]), Value("k"));
    EXPECT_EQ(at(root["NS.objects"][0]), Value("v"));
    // The writer names the mutable classes and lists their full chain up to NSObject.
    EXPECT_EQ(at(root["$class"]),
              classRecord("NSMutableDictionary", {"NSMutableDictionary", "NSDictionary", "NSObject"}));
    // The nested array is its own object reached by reference, not inlined into the dictionary.
    const Value& list7 = at(root["NS.objects"][1]);
    EXPECT_EQ(at(list7["NS.objects"][0]), Value(7));
    EXPECT_EQ(at(list7["$class"]), classRecord("NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"}));
}

// Made with the property-list library alone, in the older shape: immutable classes, text and
// data kept as objects, a number key, a shared text and an NSNull.
Data handMadeArchive() {
    // Items appended to a libplist array or dictionary belong to that container, so freeing top at
    // the end releases the whole tree.
    auto ref = [](std::uint64_t n) { return plist_new_uid(n); };
    auto refs = [&](std::initializer_list<std::uint64_t> ns) {
        plist_t a = plist_new_array();
        for (auto n : ns)
            plist_array_append_item(a, ref(n));
        return a;
    };
    auto dict = [](std::initializer_list<std::pair<const char*, plist_t>> members) {
        plist_t d = plist_new_dict();
        for (const auto& [k, v] : members)
            plist_dict_set_item(d, k, v);
        return d;
    };
    auto cls = [&](std::initializer_list<const char*> chain) {
        plist_t a = plist_new_array();
        for (const char* c : chain)
            plist_array_append_item(a, plist_new_string(c));
        // The first name of the chain becomes $classname.
        return dict({{"$classname", plist_new_string(*chain.begin())}, {"$classes", a}});
    };
    // Four bytes with no terminator, so sizeof png is 4.
    const char png[] = {'\x89', 'P', 'N', 'G'};
    plist_t objects = plist_new_array();
    // The trailing numbers are each object's index, which the references use. Key 7 is the integer
    // 42, expected back as the text "42". Object 2 is both a key and the first element of the tags
    // array, so shared objects must decode at each use. Object 14 is an NSNull instance, and
    // object 18 is an empty dictionary that reuses class 19.
    for (plist_t o : {
             plist_new_string("$null"),                      // 0
             dict({{"NS.keys", refs({2, 3, 4, 5, 6, 7, 8})}, // 1
                   {"NS.objects", refs({9, 10, 11, 12, 16, 17, 18})},
                   {"$class", ref(19)}}),
             plist_new_string("name"),                                                     // 2
             plist_new_string("id"),                                                       // 3
             plist_new_string("avatar"),                                                   // 4
             plist_new_string("tags"),                                                     // 5
             plist_new_string("score"),                                                    // 6
             plist_new_uint(42),                                                           // 7
             plist_new_string("empty"),                                                    // 8
             dict({{"NS.string", plist_new_string("王小明")}, {"$class", ref(20)}}),       // 9
             plist_new_uint(1001),                                                         // 10
             dict({{"NS.data", plist_new_data(png, sizeof png)}, {"$class", ref(21)}}),    // 11
             dict({{"NS.objects", refs({2, 13, 14, 15})}, {"$class", ref(22)}}),           // 12
             plist_new_bool(1),                                                            // 13
             dict({{"$class", ref(23)}}),                                                  // 14
             plist_new_real(1.5),                                                          // 15
             plist_new_real(98.5),                                                         // 16
             plist_new_string("answer"),                                                   // 17
             dict({{"NS.keys", refs({})}, {"NS.objects", refs({})}, {"$class", ref(19)}}), // 18
             cls({"NSDictionary", "NSObject"}),                                            // 19
             cls({"NSMutableString", "NSString", "NSObject"}),                             // 20
             cls({"NSData", "NSObject"}),                                                  // 21
             cls({"NSArray", "NSObject"}),                                                 // 22
             cls({"NSNull", "NSObject"}),                                                  // 23
         })
        plist_array_append_item(objects, o);
    plist_t top = dict({{"$version", plist_new_uint(100000)},
                        {"$archiver", plist_new_string("NSKeyedArchiver")},
                        {"$top", dict({{"root", ref(1)}})},
                        {"$objects", objects}});
    // plist_to_bin allocates the buffer; it is copied into Data and released with its own free
    // call before the tree is freed.
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(top, &bin, &length);
    Data out(reinterpret_cast<std::uint8_t*>(bin), reinterpret_cast<std::uint8_t*>(bin) + length);
    plist_to_bin_free(bin);
    plist_free(top);
    return out;
}

TEST(KeyedArchive, DecodesAHandMadeArchive) {
    auto v = KeyedArchive::unarchive(handMadeArchive());
    ASSERT_TRUE(v) << v.error().message;
    // Wrapped NS.string and NS.data objects decode to plain text and data, NSNull becomes null,
    // and the numeric key becomes text.
    const Value expected = Value::object({
        {"name", "王小明"},
        {"id", 1001},
        {"avatar", Data{0x89, 'P', 'N', 'G'}},
        {"tags", Value::array({"name", true, Value::null(), 1.5})},
        {"score", 98.5},
        {"42", "answer"},
        {"empty", Value::object({})},
    });
    EXPECT_EQ(*v, expected);
    // Key order follows the order of NS.keys.
    EXPECT_EQ(v->dict().keys(), expected.dict().keys());
}

// Wraps the given objects in a complete archive top level. The root defaults to reference 1, but
// any Value may be passed to test a root that is not a reference.
Data archiveOf(Array objects, Value root = uid(1)) {
    const Value top = Value::object({
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", record({{"root", std::move(root)}})},
        {"$objects", Value(std::move(objects))},
    });
    return *PropertyList::serialize(top, PropertyList::Format::Binary);
}

// Any value as binary property list bytes, for inputs without archive structure.
Data bytesOf(const Value& v) {
    return *PropertyList::serialize(v, PropertyList::Format::Binary);
}

TEST(KeyedArchive, RefusesMalformedArchives) {
    const Value arrayClass = classRecord("NSArray", {"NSArray", "NSObject"});
    const Value dictClass = classRecord("NSDictionary", {"NSDictionary", "NSObject"});
    // An array object whose elements are the given references and whose class is the entry at
    // index cls.
    auto arrayOf = [](std::initializer_list<Value> refs, std::uint64_t cls) {
        return record({{"NS.objects", Value::array(refs)}, {"$class", uid(cls)}});
    };
    // Each array refers to the next: deeper than allowed.
    Array chain;
    // Object 0 is "$null", objects 1 to chainLength each refer to the next, and the last is empty;
    // the shared class record sits at chainLength + 1. The nesting is ten levels more than
    // kMaxDepth.
    chain.emplace_back("$null");
    const std::uint64_t chainLength = KeyedArchive::kMaxDepth + 10;
    for (std::uint64_t i = 1; i <= chainLength; ++i)
        chain.push_back(i < chainLength ? arrayOf({uid(i + 1)}, chainLength + 1)
                                        : arrayOf({}, chainLength + 1));
    chain.push_back(arrayClass);
    // Each array refers to the next twice: 2^40 elements if expanded.
    Array fanOut;
    // Only 42 objects and no cycle, so range and cycle checks pass; only the limit on expanded
    // size can refuse it.
    fanOut.emplace_back("$null");
    for (std::uint64_t i = 1; i <= 40; ++i)
        fanOut.push_back(i < 40 ? arrayOf({uid(i + 1), uid(i + 1)}, 41) : arrayOf({}, 41));
    fanOut.push_back(arrayClass);

    // Each case pairs damaged bytes with a fragment the error message must contain. A top level
    // that is an array reports the same "no $objects" as one missing the key. "keys and objects
    // differ" has one key and no values. The class cases point $class at a plain text, leave it
    // out, or name NSDate, which is not decoded. "object is a bare array" puts a plain array where
    // an object record belongs.
    const struct {
        const char* name;
        Data bytes;
        const char* why;
    } cases[] = {
        {"not a property list", Data{'h', 'e', 'l', 'l', 'o'}, "malformed property list"},
        {"not a dictionary", bytesOf(Value::array({1})), "no $objects"},
        {"no objects", bytesOf(record({{"$top", record({{"root", uid(1)}})}})), "no $objects"},
        {"no root", bytesOf(record({{"$objects", Value::array({"$null"})}, {"$top", record({})}})),
         "no $top root"},
        {"root is not a reference", archiveOf({"$null", "x"}, Value(1)), "a reference was expected"},
        {"root out of range", archiveOf({"$null", "x"}, uid(9)), "reference out of range"},
        {"element out of range", archiveOf({"$null", arrayOf({uid(7)}, 2), arrayClass}),
         "reference out of range"},
        {"refers to itself", archiveOf({"$null", arrayOf({uid(1)}, 2), arrayClass}), "reference cycle"},
        {"cycle of two", archiveOf({"$null", arrayOf({uid(2)}, 3), arrayOf({uid(1)}, 3), arrayClass}),
         "reference cycle"},
        {"keys and objects differ",
         archiveOf({"$null",
                    record({{"NS.keys", Value::array({uid(2)})},
                            {"NS.objects", Value::array({})},
                            {"$class", uid(3)}}),
                    "k", dictClass}),
         "matching"},
        {"key is data",
         archiveOf({"$null",
                    record({{"NS.keys", Value::array({uid(2)})},
                            {"NS.objects", Value::array({uid(2)})},
                            {"$class", uid(3)}}),
                    Data{1}, dictClass}),
         "key is not a text"},
        {"element is not a reference", archiveOf({"$null", arrayOf({5}, 2), arrayClass}),
         "a reference was expected"},
        {"object without class", archiveOf({"$null", record({{"NS.objects", Value::array({})}})}),
         "without a class"},
        {"class is not a record", archiveOf({"$null", arrayOf({}, 2), "NSArray"}), "without a class"},
        {"unsupported class",
         archiveOf(
             {"$null", record({{"NS.time", 1.0}, {"$class", uid(2)}}), classRecord("NSDate", {"NSDate"})}),
         "unsupported class NSDate"},
        {"text object without text",
         archiveOf({"$null", record({{"NS.string", 5}, {"$class", uid(2)}}),
                    classRecord("NSString", {"NSString"})}),
         "NS.string is not a text"},
        {"object is a bare array", archiveOf({"$null", Value::array({1})}), "unexpected object"},
        {"nested too deeply", archiveOf(chain), "nested too deeply"},
        {"expands without bound", archiveOf(fanOut), "too large when expanded"},
    };
    for (const auto& c : cases) {
        auto v = KeyedArchive::unarchive(c.bytes);
        ASSERT_FALSE(v) << c.name;
        EXPECT_NE(v.error().message.find(c.why), std::string::npos) << c.name << ": " << v.error().message;
    }
}

TEST(KeyedArchive, RefusesToWriteWhatItWouldNotRead) {
    // Writing refuses one level beyond kMaxDepth, so an archive it writes stays within what
    // unarchive reads.
    EXPECT_FALSE(KeyedArchive::archive(nestedArrays(KeyedArchive::kMaxDepth + 1)));
}

} // namespace
