#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace school {

// A list that every holder of a post shares: a page that adds a comment line or a praiser to
// a post changes it for the layout data and the other pages that hold the same post.
template <class T> using SharedList = std::shared_ptr<std::vector<T>>;

template <class T> SharedList<T> makeSharedList(std::vector<T> items = {}) {
    return std::make_shared<std::vector<T>>(std::move(items));
}

} // namespace school
