/*
 * Changes a post's praise lists in place; because the lists are shared, the change shows for every
 * holder of the same post. favourUidArray and posterFavour are kept in step by index where they
 * can be. Unnamed praisers go into the uid list only, so the two lists can differ in length.
 */
#include "circle/WFMessageBody.h"

#include "circle/CircleIds.h"

#include <algorithm>
#include <utility>

namespace school {

void WFMessageBody::addPraiser(FavourBody praiser, bool own) {
    if (!praiser.favourNick.empty()) posterFavour->push_back(praiser.favourNick);
    // The uid is added even when the name is empty.
    favourUidArray->push_back(praiser.favourUid);
    posterFavourInfo->push_back(std::move(praiser));
    if (own) isFavour = true;
}

void WFMessageBody::setOwnPraise(bool praised, const std::string& uid, const std::string& nickname) {
    if (praised == isFavour) return;
    isFavour = praised;
    auto& uids = *favourUidArray;
    auto& names = *posterFavour;
    if (praised) {
        names.push_back(nickname);
        uids.push_back(uid);
        return;
    }
    // The own entry is the first uid that matches exactly or by sameNumericId.
    const auto own = std::find_if(uids.begin(), uids.end(),
                                  [&](const std::string& u) { return u == uid || sameNumericId(u, uid); });
    // Without the user's uid in the list, only isFavour changes.
    if (own == uids.end()) return;
    const auto at = static_cast<std::size_t>(own - uids.begin());
    uids.erase(own);
    // The name at the same index goes when it equals the nickname; otherwise the first equal
    // nickname anywhere goes; if there is none, only the uid is removed. For example, with uids
    // [a, me] and names [Ann, Me], me is at index 1 and names[1] is Me, so both lists drop index
    // 1.
    if (at < names.size() && names[at] == nickname)
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(at));
    else if (auto name = std::find(names.begin(), names.end(), nickname); name != names.end())
        names.erase(name);
}

} // namespace school
