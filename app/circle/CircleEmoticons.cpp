/*
 * Recognises the circle's fifty emoticon names, loads their pictures and draws them into rich
 * text. A caller first asks placeholders() for one box per emoticon range and lays the text out
 * with those boxes. It then passes the layout and the names, in the same order as the ranges, to
 * drawPictures, which paints each picture over its box.
 */
#include "circle/CircleEmoticons.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/RichTextLayout.h"

#include <algorithm>
#include <array>
#include <string>

namespace school {

namespace {

constexpr std::array<std::string_view, 50> kNames = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16", "17",
    "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32", "33", "34",
    "35", "36", "37", "38", "39", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "50",
};

} // namespace

bool CircleEmoticons::has(std::string_view name) {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Only "1" to "50" give a picture, loaded as "emoticons/" plus the name; "0" or "51" return null.
std::shared_ptr<graphics::Image> CircleEmoticons::picture(std::string_view name) {
    const auto it = std::find(kNames.begin(), kNames.end(), name);
    if (it == kNames.end()) return nullptr;
    return graphics::Image::named("emoticons/" + std::string(*it));
}

std::vector<graphics::RichTextPlaceholder>
CircleEmoticons::placeholders(const std::vector<foundation::text::Range>& ranges, double k) {
    // Each box takes the default placeholder's advance, ascent and descent scaled by k, so every
    // emoticon gets the same room.
    const graphics::RichTextPlaceholder room;
    std::vector<graphics::RichTextPlaceholder> boxes;
    boxes.reserve(ranges.size());
    for (const auto& range : ranges)
        boxes.push_back({range.location, room.advance * k, room.ascent * k, room.descent * k});
    return boxes;
}

void CircleEmoticons::drawPictures(graphics::Painter& painter, const graphics::RichTextLayout& layout,
                                   double width, const std::vector<std::string>& names,
                                   graphics::Point origin, const Placement& placement) {
    const auto& lines = layout.lines(width);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // Each picture is a square whose bottom edge sits placement.drop below line n's baseline,
        // moved right from its box by placement.inset.
        const double baseline = origin.y + layout.baseline(n);
        for (const auto& box : layout.placeholdersOf(lines[n])) {
            // A box whose index is past the end of names gets no picture.
            if (box.placeholder >= names.size()) continue;
            // A name without a picture draws nothing; its room stays.
            if (auto picture = CircleEmoticons::picture(names[box.placeholder]))
                painter.drawImage(*picture, {origin.x + box.x + placement.inset,
                                             baseline + placement.drop - placement.side, placement.side,
                                             placement.side});
        }
    }
}

} // namespace school
