#include "home/NoticeLists.h"

namespace school {

std::vector<NewMenuDO>* NoticeLists::of(int category) {
    // Category 3 maps to m_lists[2]; 0 or 5 gives null.
    return category >= 1 && category <= 4 ? &m_lists[static_cast<std::size_t>(category - 1)] : nullptr;
}

const std::vector<NewMenuDO>* NoticeLists::of(int category) const {
    // The cast only reuses the range check; nothing is written through it.
    return const_cast<NoticeLists*>(this)->of(category);
}

void NoticeLists::fill(std::vector<NewMenuDO> notices) {
    for (auto& list : m_lists)
        list.clear();
    for (NewMenuDO& notice : notices) {
        const std::string category = notice.category.stringValue();
        // Only a one-character "1" to "4" passes, so "01" goes nowhere and of() is never null
        // here.
        if (category.size() == 1 && category[0] >= '1' && category[0] <= '4')
            of(category[0] - '0')->push_back(std::move(notice));
    }
}

} // namespace school
