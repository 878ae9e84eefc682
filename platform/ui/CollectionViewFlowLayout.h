#pragma once

#include "platform/graphics/Geometry.h"

#include <functional>
#include <vector>

namespace ui {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Items of one size (or sizes the caller gives) flowing in lines: left to right in rows
// going down when scrolling vertically, top to bottom in columns going right when
// scrolling horizontally. Items of a full line are spread evenly over it; the last line
// keeps the minimum spacing from its start.
class CollectionViewFlowLayout {
public:
    graphics::Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    graphics::EdgeInsets sectionInset;
    CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;

    // Frames of every item of every section and the content size, for a view of that size.
    struct Result {
        std::vector<std::vector<graphics::Rect>> frames; // [section][item]
        graphics::Size contentSize;
    };
    // sizeFor(section, item) gives each item's size (itemSize when empty).
    Result layout(graphics::Size viewSize, const std::vector<int>& itemCounts,
                  const std::function<graphics::Size(int section, int item)>& sizeFor = {}) const;
};

} // namespace ui
