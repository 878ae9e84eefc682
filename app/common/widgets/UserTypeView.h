#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace school {

// The row of small coloured badges that shows a user type: one per role bit, in the order
// parent (1, "家"), teacher (2, "教"), student (4, "学"); other bits are ignored.
//
// The process has exactly one UserTypeView (userTypeView()); each redraw replaces its
// badges, and since a view has one parent, adding it to a second cell takes it out of the
// first. Its own frame stays empty: the badges lie outside its bounds and show because it
// does not clip.
class UserTypeView : public ui::View {
public:
    // Badges are found (and removed) by this tag.
    static constexpr int kBadgeTag = 9999;

    // The one instance, made on first use.
    static std::shared_ptr<UserTypeView> userTypeView();

    // Redraws the badges of the type into the one instance and returns it, for the caller
    // to add to its cell. Badge i (from 1) stands at x + (w + 5) * i with `isAppend` and at
    // x - (w + 5) * i without, 15 further left with `hasIndex` (room for a table's index).
    std::shared_ptr<UserTypeView> initViewWithOriginX(double x, double y, ui::Size size,
                                                      const foundation::Value& typeStr, bool hasIndex,
                                                      bool isAppend);

    // The set role bits of a type (its leading digits; none: 0), in badge order.
    static std::vector<int> typeBits(const foundation::Value& type);
    // A badge for one bit: its white character centred on its colour, tagged kBadgeTag,
    // clipped to its rounded corners. Font size, corner radius and frame are the caller's.
    static std::shared_ptr<ui::Label> makeBadge(int bit);
    // Removes the direct subviews that are badge labels (tagged kBadgeTag).
    static void removeBadges(ui::View& view);

    std::string className() const override { return "UserTypeView"; }

    UserTypeView(const UserTypeView&) = delete;
    UserTypeView& operator=(const UserTypeView&) = delete;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    // Only userTypeView() can make the one instance.
    explicit UserTypeView(Token) {}
};

} // namespace school
