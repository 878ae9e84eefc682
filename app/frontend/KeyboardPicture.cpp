/*
 * Paints a picture of an on-screen keyboard into a frame: a grey background, then either four rows
 * of letters with a return key or, for keyboard types without one, a phone-style digit pad. Key
 * sizes come from the frame with fixed 6-point gaps, and label sizes follow the row height within
 * clamped limits. returnKeyTitle gives the word written on the return key, and any return type
 * other than Default paints that key blue with white text.
 */
#include "frontend/KeyboardPicture.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <array>

namespace school {

namespace {

using graphics::Color;
using graphics::Point;
using graphics::Rect;

const Color kKeyboardBackground = Color::rgb(209, 212, 217);
const Color kLetterKey = Color::white();
const Color kFunctionKey = Color::rgb(172, 179, 188);
const Color kActionKey = Color::rgb(0, 122, 255);
const Color kKeyLabel = Color::black();
constexpr double kKeyGap = 6;
constexpr double kKeyCorner = 5;

// A key with its label in the middle (a second, smaller line beneath when given).
void drawKeyCap(graphics::Painter& painter, const Rect& key, const Color& fill, const std::string& label,
                double size, const Color& ink = kKeyLabel, const std::string& small = {}) {
    // Zero-sized keys are skipped; the space bar reaches 0 width on a narrow frame.
    if (key.width() <= 0 || key.height() <= 0) return;
    painter.fillRect(key, fill, kKeyCorner);
    if (label.empty()) return;
    const auto main = graphics::TextLayout::layout({{label, graphics::Font::systemFont(size), ink}}, {});
    const auto under =
        graphics::TextLayout::layout({{small, graphics::Font::systemFont(size * 0.4), ink}}, {});
    // The small line adds to the height only when given, though it is always laid out.
    const double height = main.size.height + (small.empty() ? 0 : under.size.height);
    const double top = key.midY() - height / 2;
    painter.drawText(main, {key.minX(), top}, graphics::TextAlignment::Center, key.width());
    if (!small.empty())
        painter.drawText(under, {key.minX(), top + main.size.height}, graphics::TextAlignment::Center,
                         key.width());
}

// The shift key's arrow: an outlined arrow pointing up.
void drawShiftKey(graphics::Painter& painter, const Rect& key) {
    painter.fillRect(key, kFunctionKey, kKeyCorner);
    // The arrow scales with the key's shorter side: a 38 by 46 key gives s = 38 × 0.22 = 8.36.
    const double s = std::min(key.width(), key.height()) * 0.22;
    const double cx = key.midX(), cy = key.midY();
    const std::array<Point, 8> outline{{{cx, cy - s * 1.3},
                                        {cx + s * 1.2, cy},
                                        {cx + s * 0.5, cy},
                                        {cx + s * 0.5, cy + s * 1.2},
                                        {cx - s * 0.5, cy + s * 1.2},
                                        {cx - s * 0.5, cy},
                                        {cx - s * 1.2, cy},
                                        {cx, cy - s * 1.3}}};
    // Consecutive points are joined; the last point repeats the first, which closes the outline.
    for (std::size_t i = 1; i < outline.size(); ++i)
        painter.drawLine(outline[i - 1], outline[i], kKeyLabel, 1.5);
}

// The delete key's sign: a tag pointing left with a cross in it.
void drawDeleteKey(graphics::Painter& painter, const Rect& key, const Color& fill) {
    painter.fillRect(key, fill, kKeyCorner);
    const double s = std::min(key.width(), key.height()) * 0.2;
    const double cx = key.midX(), cy = key.midY();
    const std::array<Point, 6> outline{{{cx - s * 1.8, cy},
                                        {cx - s * 0.8, cy - s},
                                        {cx + s * 1.5, cy - s},
                                        {cx + s * 1.5, cy + s},
                                        {cx - s * 0.8, cy + s},
                                        {cx - s * 1.8, cy}}};
    for (std::size_t i = 1; i < outline.size(); ++i)
        painter.drawLine(outline[i - 1], outline[i], kKeyLabel, 1.5);
    // The cross sits 0.3 s right of centre, inside the tag's wider part, with arms d long each
    // way.
    const double x = cx + s * 0.3, d = s * 0.5;
    painter.drawLine({x - d, cy - d}, {x + d, cy + d}, kKeyLabel, 1.5);
    painter.drawLine({x - d, cy + d}, {x + d, cy - d}, kKeyLabel, 1.5);
}

// Four rows of keys as a phone lays them out: ten letters, nine, seven between the shift and
// the delete key, and the space bar between "123" and the return key.
void drawLetterRows(graphics::Painter& painter, const Rect& frame, const std::string& returnTitle,
                    ui::ReturnKeyType returnKey) {
    static constexpr std::array<const char*, 3> kRows{"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // Five gaps for four rows, eleven for ten keys. Example, a 320 by 216 frame: rowHeight (216 −
    // 30) / 4 = 46.5, keyWidth (320 − 66) / 10 = 25.4.
    const double rowHeight = (frame.height() - kKeyGap * 5) / 4;
    const double keyWidth = (frame.width() - kKeyGap * 11) / 10;
    // With rowHeight 46.5: letters 20.9 points, words 14.9, both inside their limits.
    const double letterSize = std::clamp(rowHeight * 0.45, 8.0, 24.0);
    const double wordSize = std::clamp(rowHeight * 0.32, 7.0, 16.0);
    const double wide = keyWidth * 1.5;
    for (std::size_t row = 0; row < 4; ++row) {
        const double y = frame.minY() + kKeyGap + static_cast<double>(row) * (rowHeight + kKeyGap);
        if (row == 3) {
            const double left = frame.minX() + kKeyGap;
            // The return key is two and a half keys plus one gap wide: 25.4 × 2.5 + 6 = 69.5, so
            // right = 320 − 6 − 69.5 = 244.5 when minX is 0.
            const double returnWidth = keyWidth * 2.5 + kKeyGap;
            const double right = frame.maxX() - kKeyGap - returnWidth;
            drawKeyCap(painter, {left, y, wide, rowHeight}, kFunctionKey, "123", wordSize);
            // The space bar fills what is left between "123" and return: 244.5 − 6 − 38.1 − 12 =
            // 188.4, never below 0.
            drawKeyCap(
                painter,
                {left + wide + kKeyGap, y, std::max(0.0, right - left - wide - 2 * kKeyGap), rowHeight},
                kLetterKey, "空格", wordSize);
            // A return key that acts (sends, searches, goes) stands out, as on the phone.
            const bool action = returnKey != ui::ReturnKeyType::Default;
            drawKeyCap(painter, {right, y, returnWidth, rowHeight}, action ? kActionKey : kFunctionKey,
                       returnTitle, wordSize, action ? Color::white() : kKeyLabel);
            continue;
        }
        const std::string letters = kRows[row];
        const double keys = static_cast<double>(letters.size());
        // Each letter row is centred: nine keys use 9 × 25.4 + 8 × 6 = 276.6, so x = (320 − 276.6)
        // / 2 = 21.7.
        const double used = keys * keyWidth + (keys - 1) * kKeyGap;
        const double x = frame.minX() + (frame.width() - used) / 2;
        if (row == 2) {
            // Shift and delete take 1.5 keys at the row's two edges; the seven letters stay
            // centred between them.
            drawShiftKey(painter, {frame.minX() + kKeyGap, y, wide, rowHeight});
            drawDeleteKey(painter, {frame.maxX() - kKeyGap - wide, y, wide, rowHeight}, kFunctionKey);
        }
        for (std::size_t k = 0; k < letters.size(); ++k)
            drawKeyCap(painter, {x + static_cast<double>(k) * (keyWidth + kKeyGap), y, keyWidth, rowHeight},
                       kLetterKey, std::string(1, letters[k]), letterSize);
    }
}

// Three columns of digits with their letters, and 0 between an empty place and the delete key.
void drawDigitPad(graphics::Painter& painter, const Rect& frame) {
    static constexpr std::array<const char*, 9> kLetters{"",    "ABC",  "DEF", "GHI", "JKL",
                                                         "MNO", "PQRS", "TUV", "WXYZ"};
    const double rowHeight = (frame.height() - kKeyGap * 5) / 4;
    // Three columns with four gaps across, four rows as in the letter layout.
    const double keyWidth = (frame.width() - kKeyGap * 4) / 3;
    const double digitSize = std::clamp(rowHeight * 0.5, 8.0, 26.0);
    auto key = [&](int row, int column) {
        return Rect{frame.minX() + kKeyGap + column * (keyWidth + kKeyGap),
                    frame.minY() + kKeyGap + row * (rowHeight + kKeyGap), keyWidth, rowHeight};
    };
    for (int digit = 1; digit <= 9; ++digit)
        drawKeyCap(painter, key((digit - 1) / 3, (digit - 1) % 3), kLetterKey, std::to_string(digit),
                   digitSize, kKeyLabel, kLetters[static_cast<std::size_t>(digit - 1)]);
    drawKeyCap(painter, key(3, 1), kLetterKey, "0", digitSize);
    // The delete key is filled with the background colour, so only its sign shows; row 3, column 0
    // stays empty.
    drawDeleteKey(painter, key(3, 2), kKeyboardBackground);
}

} // namespace

std::string returnKeyTitle(ui::KeyboardType type, ui::ReturnKeyType returnKey) {
    // Keyboard types without a return key get an empty title.
    if (!ui::hasReturnKey(type)) return {};
    switch (returnKey) {
    case ui::ReturnKeyType::Default:
        return "换行";
    case ui::ReturnKeyType::Go:
        return "前往";
    case ui::ReturnKeyType::Google:
    // These three return types all read "搜索".
    case ui::ReturnKeyType::Yahoo:
    case ui::ReturnKeyType::Search:
        return "搜索";
    case ui::ReturnKeyType::Join:
        return "加入";
    case ui::ReturnKeyType::Next:
        return "下一项";
    case ui::ReturnKeyType::Route:
        return "路线";
    case ui::ReturnKeyType::Send:
        return "发送";
    case ui::ReturnKeyType::Done:
        return "完成";
    }
    // Reached only for a value outside the listed cases, which then reads like Default.
    return "换行";
}

void drawKeyboardPicture(graphics::Painter& painter, const graphics::Rect& frame, ui::KeyboardType type,
                         ui::ReturnKeyType returnKey) {
    // An empty or negative frame draws nothing, not even the background.
    if (frame.width() <= 0 || frame.height() <= 0) return;
    painter.fillRect(frame, kKeyboardBackground);
    // The same hasReturnKey test as returnKeyTitle, so the letter rows always get a title.
    if (ui::hasReturnKey(type))
        drawLetterRows(painter, frame, returnKeyTitle(type, returnKey), returnKey);
    else
        drawDigitPad(painter, frame);
}

} // namespace school
