// The row geometry of a conversation at widths 320 and 375 and on a pad, from the fixed
// font metrics (one em per CJK character and emoji, one em per line): the time label, the
// head picture, the bubble and its content, and the row height.

#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "tests/support/chat_fixture.h"

#include <cmath>

using namespace school;

namespace chat_test {
namespace {

using graphics::Rect;
using graphics::Size;

// 24 characters: three lines of 10 + 10 + 4 at 320 (limit 180), two of 12 at 375 (limit
// 210.9375), one at 768 (limit 432).
const char* const kLong = "今天下午三点在学校礼堂开家长会请各位家长准时参加";

// One row's expected layout at one screen width. For text, the bubble is the content plus 35 wide
// and 30 high, for example 34 by 17 giving 69 by 47. An own bubble ends 10 left of the head, 275 −
// 10 − 69 = 196, and another person's starts at 50.
struct Case {
    const char* name;
    double width;
    int messageType;     // 1 mine, 0 the other side's
    const char* msgType; // "0" text, "1" picture, "2" voice
    const char* destType;
    const char* content;
    const char* showTime;
    Size lastTime;
    Rect iconRect;
    Size contentSize;
    Rect chartViewRect;
    // Text and voice rows are the bubble plus a 7-point gap scaled by the width factor: 47 + 7 =
    // 54, 47 + 7 × 1.171875 = 55.203125, 47 + 7 × 2.4 = 63.8. A time label adds 34, and another
    // person's name in a group takes 15 in place of the gap, as in 81 + 15 = 96.
    double cellHeight;
};

// At 375 the factor is 1.171875, on the pad 2.4.
// clang-format off
const Case kCases[] = {
    // width 320
    {"text, short, theirs", 320, 0, "0", "0", "你好", "", {0, 0}, {5, 0, 40, 40}, {34, 17}, {50, 0, 69, 47}, 54},
    {"text, short, mine, time", 320, 1, "0", "0", "你好", "10:30", {27, 17}, {275, 17, 40, 40}, {34, 17},
     {196, 17, 69, 47}, 88},
    {"text, wrapping, theirs, group", 320, 0, "0", "1", kLong, "", {0, 0}, {5, 0, 40, 40}, {170, 51},
     {50, 0, 205, 81}, 96},
    {"text, wrapping, mine, group", 320, 1, "0", "1", kLong, "", {0, 0}, {275, 0, 40, 40}, {170, 51},
     {60, 0, 205, 81}, 88},
    {"text, emoticon key, mine", 320, 1, "0", "0", "早[微笑]", "", {0, 0}, {275, 0, 40, 40}, {34, 17},
     {196, 0, 69, 47}, 54},
    {"picture, theirs", 320, 0, "1", "0", "pic-1", "", {0, 0}, {5, 0, 40, 40}, {60, 60}, {200, 0, 95, 90}, 95},
    {"picture, mine", 320, 1, "1", "0", "pic-1", "", {0, 0}, {275, 0, 40, 40}, {60, 60}, {200, 0, 95, 90}, 95},
    {"picture, theirs, group, time", 320, 0, "1", "1", "pic-1", "10:30", {27, 17}, {5, 17, 40, 40}, {60, 60},
     {200, 17, 95, 90}, 139},
    {"voice, mine", 320, 1, "2", "0", "amr-1", "", {0, 0}, {275, 0, 40, 40}, {80, 20}, {180, 0, 115, 50}, 57},
    {"voice, theirs", 320, 0, "2", "0", "amr-1", "", {0, 0}, {5, 0, 40, 40}, {80, 20}, {180, 0, 115, 50}, 57},
    {"voice, theirs, group", 320, 0, "2", "1", "amr-1", "", {0, 0}, {5, 0, 40, 40}, {80, 20}, {180, 0, 115, 50}, 65},
    // width 375
    {"375 text, short, theirs", 375, 0, "0", "0", "你好", "", {0, 0}, {5, 0, 40, 40}, {34, 17}, {50, 0, 69, 47},
     55.203125},
    {"375 text, short, mine, time", 375, 1, "0", "0", "你好", "10:30", {27, 17}, {330, 17, 40, 40}, {34, 17},
     {251, 17, 69, 47}, 89.203125},
    {"375 text, wrapping, theirs, group", 375, 0, "0", "1", kLong, "", {0, 0}, {5, 0, 40, 40}, {204, 34},
     {50, 0, 239, 64}, 81.578125},
    {"375 picture, theirs", 375, 0, "1", "0", "pic-1", "", {0, 0}, {5, 0, 40, 40}, {70.3125, 70.3125},
     {244.6875, 0, 105.3125, 100.3125}, 106.171875},
    {"375 voice, mine", 375, 1, "2", "0", "amr-1", "", {0, 0}, {330, 0, 40, 40}, {93.75, 20}, {235, 0, 128.75, 50},
     58.203125},
    // the pad
    {"pad text, wrapping, theirs", 768, 0, "0", "0", kLong, "", {0, 0}, {5, 0, 40, 40}, {408, 17}, {50, 0, 443, 47},
     63.8},
    {"pad picture, mine", 768, 1, "1", "0", "pic-1", "", {0, 0}, {723, 0, 40, 40}, {144, 144}, {564, 0, 179, 174},
     198},
    {"pad picture, theirs, group", 768, 0, "1", "1", "pic-1", "", {0, 0}, {5, 0, 40, 40}, {144, 144},
     {564, 0, 179, 174}, 210},
    {"pad voice, theirs", 768, 0, "2", "0", "amr-1", "", {0, 0}, {5, 0, 40, 40}, {192, 20}, {628, 0, 227, 50}, 66.8},
};
// clang-format on

void expectRect(const Rect& actual, const Rect& expected, const char* what, const char* name) {
    // Compares each coordinate within 1e-9 so that scaled values such as 55.203125 match, while
    // the message names both the case and the field.
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << name << ": " << what << ".x";
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << name << ": " << what << ".y";
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << name << ": " << what << ".width";
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << name << ": " << what << ".height";
}

// Takes msgType as a Value so a case can pass the type either as text or as a number.
std::shared_ptr<ChartMessage> message(int messageType, foundation::Value msgType, const char* destType,
                                      const char* content, const char* showTime = "") {
    auto m = std::make_shared<ChartMessage>();
    m->messageType = messageType;
    m->msgType = std::move(msgType);
    m->destType = destType;
    m->content = content;
    m->showTime = showTime;
    return m;
}

using ChartGeometry = ChatTest;

TEST_F(ChartGeometry, RowsAtThreeWidths) {
    for (const Case& c : kCases) {
        // Each case sets the screen before building its frame, since the layout follows the main
        // screen's width at the moment the message is set.
        ui::Screen::main().setSize({c.width, c.width >= 768 ? 1024.0 : 568.0});
        ChartCellFrame frame;
        frame.setChartMessage(message(c.messageType, c.msgType, c.destType, c.content, c.showTime));
        EXPECT_NEAR(frame.lastTime.width, c.lastTime.width, 1e-9) << c.name;
        EXPECT_NEAR(frame.lastTime.height, c.lastTime.height, 1e-9) << c.name;
        expectRect(frame.iconRect, c.iconRect, "iconRect", c.name);
        EXPECT_NEAR(frame.contentSize().width, c.contentSize.width, 1e-9) << c.name;
        EXPECT_NEAR(frame.contentSize().height, c.contentSize.height, 1e-9) << c.name;
        expectRect(frame.chartViewRect, c.chartViewRect, "chartViewRect", c.name);
        // The content origin equals the bubble's origin in each case.
        EXPECT_NEAR(frame.contentX, c.chartViewRect.x(), 1e-9) << c.name;
        EXPECT_NEAR(frame.contentY, c.chartViewRect.y(), 1e-9) << c.name;
        EXPECT_NEAR(frame.cellHeight, c.cellHeight, 1e-9) << c.name;
        EXPECT_EQ(frame.msgType.stringValue(), c.msgType) << c.name;
    }
}

// Emoticon keys are replaced in the message itself, and unknown keys are left as written. A second
// frame then finds nothing left to replace, so its measurement equals the first.
TEST_F(ChartGeometry, EmoticonKeysAreReplacedInTheMessageOnce) {
    auto m = message(1, "0", "0", "[微笑]早[爱心][微笑][未知]");
    ChartCellFrame first;
    first.setChartMessage(m);
    EXPECT_EQ(m->content, "\U0001F60A早\u2764\U0001F60A[未知]");
    // A second frame works on the replaced text and measures it alike.
    ChartCellFrame second;
    second.setChartMessage(m);
    EXPECT_EQ(m->content, "\U0001F60A早\u2764\U0001F60A[未知]");
    EXPECT_EQ(second.contentSize(), first.contentSize());
    // Pictures and voice keep their keys but go through the same replacement.
    auto picture = message(0, "1", "0", "key[微笑]");
    ChartCellFrame third;
    third.setChartMessage(picture);
    EXPECT_EQ(picture->content, "key\U0001F60A");
}

TEST_F(ChartGeometry, TypesAsNumbersAndUnknownTypes) {
    // A picture type held as a number lays out as the text "1".
    ChartCellFrame number;
    // The number 1 is read as the type "1" and gets the 320-wide picture layout: bubble {200, 0,
    // 95, 90} and height 95.
    number.setChartMessage(message(0, 1, "0", "pic-1"));
    EXPECT_EQ(number.chartViewRect, (Rect{200, 0, 95, 90}));
    EXPECT_EQ(number.cellHeight, 95);

    // Another type is measured as text and leaves the height alone, except for another
    // person's message in a group, which makes room for the name.
    ChartCellFrame other;
    other.setChartMessage(message(0, "7", "0", "你好"));
    EXPECT_EQ(other.contentSize(), (Size{34, 17}));
    // Type "7" is sized as text but sets no row height, so this row stays at 0. Another person's
    // message in a group gets only the 15-point name room added to the 47-high bubble.
    EXPECT_EQ(other.cellHeight, 0);
    ChartCellFrame otherInGroup;
    otherInGroup.setChartMessage(message(0, "7", "1", "你好"));
    EXPECT_EQ(otherInGroup.cellHeight, 47 + 15);

    // A side other than 0 and 1 lays out as the other side's, but gets no name room.
    ChartCellFrame side;
    // Side 3 in a group takes the other side's head position but the plain 47 + 7 = 54 height,
    // without name room.
    side.setChartMessage(message(3, "0", "1", "你好"));
    EXPECT_EQ(side.iconRect, (Rect{5, 0, 40, 40}));
    EXPECT_EQ(side.cellHeight, 54);
}

// Setting a content size rebuilds the bubble as 100 + 35 by 40 + 30 at the old origin, so x stays
// 196 rather than being placed against the head at 275 − 10 − 135 = 130.
TEST_F(ChartGeometry, ContentSizeRemakesTheBubble) {
    ChartCellFrame frame;
    frame.setChartMessage(message(1, "0", "0", "你好", "10:30"));
    frame.setContentSize({100, 40});
    EXPECT_EQ(frame.chartViewRect, (Rect{196, 17, 135, 70}));
    EXPECT_EQ(frame.cellHeight, 88) << "the row height is not laid out again";
}

// setDict keeps the dictionary and fills each field from its key: "type" becomes messageType, and
// numbers under "uid" and "msgid" become their text. A field whose key is absent is emptied, so an
// empty object resets messageType to 0 and content to empty.
TEST_F(ChartGeometry, DictionaryFillsEveryField) {
    ChartMessage m;
    m.xm = "old";
    const auto dict = foundation::Value::object({{"icon", "head-9"},
                                                 {"time", "2015-09-01 10:30:00"},
                                                 {"content", "你好"},
                                                 {"type", "1"},
                                                 {"uid", 9},
                                                 {"showTime", "10:30"},
                                                 {"msgType", "2"},
                                                 {"msgid", 1234},
                                                 {"destType", "1"}});
    m.setDict(dict);
    EXPECT_EQ(m.dict(), dict);
    EXPECT_EQ(m.icon, "head-9");
    EXPECT_EQ(m.time, "2015-09-01 10:30:00");
    EXPECT_EQ(m.content, "你好");
    EXPECT_EQ(m.messageType, 1);
    EXPECT_EQ(m.msgUid, "9");
    EXPECT_EQ(m.xm, "") << "a missing key empties its field";
    EXPECT_EQ(m.showTime, "10:30");
    EXPECT_EQ(m.msgType.stringValue(), "2");
    EXPECT_EQ(m.msgId, "1234");
    EXPECT_EQ(m.destType, "1");
    m.setDict(foundation::Value::object({}));
    EXPECT_EQ(m.messageType, 0);
    EXPECT_EQ(m.content, "");
}

} // namespace
} // namespace chat_test
