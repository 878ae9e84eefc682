/*
 * Draws a user type as a row of coloured labels in the one shared UserTypeView. typeBits picks the
 * type's set bits in table order, and makeBadge builds one label per bit from the same table.
 * initViewWithOriginX first strips the labels left by the previous call with removeBadges, then
 * lays the new ones out beside the given origin. All three read kBadges, so a row added to that
 * table shows up everywhere.
 */
#include "common/widgets/UserTypeView.h"

#include <mutex>

namespace school {

namespace {

struct Badge {
    int bit;
    const char* text;
    ui::Color colour;
};

// The order of this table is the order of the badges on screen, and a bit missing from it is never
// drawn.
const Badge kBadges[] = {
    {1, "家", ui::Color::rgb(128, 194, 105)},
    {2, "教", ui::Color::rgb(0, 160, 233)},
    {4, "学", ui::Color::rgb(235, 97, 0)},
};

} // namespace

std::shared_ptr<UserTypeView> UserTypeView::userTypeView() {
    // Function-local statics are built on the first call, and the mutex guards the
    // check-and-create so that racing callers all get the same instance.
    static std::mutex mutex;
    static std::shared_ptr<UserTypeView> shared;
    std::lock_guard lock(mutex);
    if (!shared) shared = std::make_shared<UserTypeView>(Token{});
    return shared;
}

std::vector<int> UserTypeView::typeBits(const foundation::Value& type) {
    // Example: type 5 gives bits {1, 4} (5 & 2 is 0), and type 8 gives none, so no badge is drawn.
    const int value = type.intValue();
    std::vector<int> bits;
    for (const auto& badge : kBadges)
        if (value & badge.bit) bits.push_back(badge.bit);
    return bits;
}

std::shared_ptr<ui::Label> UserTypeView::makeBadge(int bit) {
    auto label = ui::Label::create();
    label->setBackgroundColor(ui::Color::clear());
    label->setTag(kBadgeTag);
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setClipsToBounds(true);
    // A bit that is not in the table leaves a clear label with no text.
    for (const auto& badge : kBadges) {
        if (badge.bit != bit) continue;
        label->setText(badge.text);
        label->setBackgroundColor(badge.colour);
    }
    return label;
}

void UserTypeView::removeBadges(ui::View& view) {
    // A copy: removing changes the list being walked.
    const auto subviews = view.subviews();
    for (const auto& subview : subviews)
        if (subview->tag() == kBadgeTag && std::dynamic_pointer_cast<ui::Label>(subview))
            subview->removeFromSuperview();
}

std::shared_ptr<UserTypeView> UserTypeView::initViewWithOriginX(double x, double y, ui::Size size,
                                                                const foundation::Value& typeStr,
                                                                bool hasIndex, bool isAppend) {
    const auto bits = typeBits(typeStr);
    removeBadges(*this);
    // Widths under 18 points get the smaller font (11) and corner radius (4).
    const bool small = size.width < 18;
    for (std::size_t n = 0; n < bits.size(); ++n) {
        // Example: width 20, x = 100, isAppend false and hasIndex true. n = 0 gives step 25 and
        // left 100 - 25 - 15 = 60, and n = 1 gives step 50 and left 35.
        const double step = (size.width + 5) * static_cast<double>(n + 1);
        const double left = (isAppend ? x + step : x - step) - (hasIndex ? 15 : 0);
        auto badge = makeBadge(bits[n]);
        badge->setFrame({left, y, size.width, size.height});
        badge->setFont(ui::Font::systemFont(small ? 11 : 13));
        badge->setCornerRadius(small ? 4 : 5);
        addSubview(std::move(badge));
    }
    setBackgroundColor(ui::Color::gray());
    return std::static_pointer_cast<UserTypeView>(shared());
}

} // namespace school
