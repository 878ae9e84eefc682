#pragma once

#include "home/NewMenuDO.h"

#include <array>
#include <vector>

namespace school {

// The notices of the four categories (1 student news, 2 apps, 3 school, 4 the service's own),
// each in the order given. The message home and the category page both sort their rows so.
class NoticeLists {
public:
    // The list of a category, 1 to 4; null for any other.
    std::vector<NewMenuDO>* of(int category);
    const std::vector<NewMenuDO>* of(int category) const;
    // The four lists anew: each notice at the end of its category's list, the category compared
    // as text ("1" to "4"); notices of any other category go nowhere.
    void fill(std::vector<NewMenuDO> notices);

private:
    std::array<std::vector<NewMenuDO>, 4> m_lists;
};

} // namespace school
