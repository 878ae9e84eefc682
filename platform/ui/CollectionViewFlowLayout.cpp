/*
 * Computes every item frame and the content size in one pass. Items fill a line across the
 * scrolling axis until the next one would overflow, and lines stack along the scrolling axis. Each
 * section adds its insets before and after its lines.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

namespace ui {

using graphics::Rect;
using graphics::Size;

CollectionViewFlowLayout::Result
CollectionViewFlowLayout::layout(Size viewSize, const std::vector<int>& itemCounts,
                                 const std::function<Size(int, int)>& sizeFor) const {
    const bool vertical = scrollDirection == CollectionViewScrollDirection::Vertical;
    // Work in (along the line, across lines) coordinates, then turn back.
    auto along = [vertical](Size s) { return vertical ? s.width : s.height; };
    auto across = [vertical](Size s) { return vertical ? s.height : s.width; };
    const double lineStartInset = vertical ? sectionInset.left : sectionInset.top;
    const double lineEndInset = vertical ? sectionInset.right : sectionInset.bottom;
    const double before = vertical ? sectionInset.top : sectionInset.left;
    const double after = vertical ? sectionInset.bottom : sectionInset.right;
    // Clamped at zero so that insets wider than the view never give a negative line length.
    const double lineLength = std::max(0.0, along(viewSize) - lineStartInset - lineEndInset);

    Result result;
    double cursor = 0; // across the lines
    for (std::size_t s = 0; s < itemCounts.size(); ++s) {
        const int count = std::max(0, itemCounts[s]);
        std::vector<Rect> frames(count);
        cursor += before;
        int i = 0;
        bool firstLine = true;
        while (i < count) {
            // Fill a line.
            std::vector<int> line;
            double used = 0, thickness = 0;
            while (i < count) {
                // sizeFor may be called up to three times per item, so it must return the same
                // size each time.
                const Size sz = sizeFor ? sizeFor(int(s), i) : itemSize;
                const double need = along(sz) + (line.empty() ? 0 : minimumInteritemSpacing);
                // The first item of a line is always taken, even when wider than the line, so each
                // pass advances i and the loop ends. Example: a 320 line, 50-wide items and
                // spacing 10: 50+60+60+60+60 = 290 fits, but a sixth item would need 350, so five
                // go on the line.
                if (!line.empty() && used + need > lineLength + 1e-9) break;
                line.push_back(i);
                used += need;
                thickness = std::max(thickness, across(sz));
                ++i;
            }
            if (!firstLine) cursor += minimumLineSpacing;
            firstLine = false;
            // A line is spread only when more items follow and it holds at least two, which also
            // avoids dividing by zero. Continuing the example: (320 - 250) / 4 = 17.5, giving x =
            // 0, 67.5, 135, 202.5 and 270, so the last item ends at 320.
            const bool full = i < count && line.size() > 1;
            double gap = minimumInteritemSpacing;
            if (full) {
                double sizes = 0;
                for (int k : line)
                    sizes += along(sizeFor ? sizeFor(int(s), k) : itemSize);
                gap = (lineLength - sizes) / double(line.size() - 1);
            }
            double pos = lineStartInset;
            for (int k : line) {
                const Size sz = sizeFor ? sizeFor(int(s), k) : itemSize;
                // Items thinner than the line are centred across it.
                const double offAcross = cursor + (thickness - across(sz)) / 2;
                frames[k] = vertical ? Rect(pos, offAcross, sz.width, sz.height)
                                     : Rect(offAcross, pos, sz.width, sz.height);
                pos += along(sz) + gap;
            }
            cursor += thickness;
        }
        cursor += after;
        result.frames.push_back(std::move(frames));
    }
    // Along the line the content takes the view's own size; only the scrolling axis grows.
    result.contentSize = vertical ? Size{viewSize.width, cursor} : Size{cursor, viewSize.height};
    return result;
}

} // namespace ui
