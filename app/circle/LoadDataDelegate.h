#pragma once

namespace school {

// What the circle tab hears from the circle data model.
class LoadDataDelegate {
public:
    virtual ~LoadDataDelegate() = default;
    // The feed's lists are rebuilt: the posts, praisers and comments may be copied.
    virtual void loadCircleDataSucess() = 0;
    // A load of the feed failed, or the feed is empty and nothing can be fetched.
    virtual void loadCircleDataFile() = 0;
};

} // namespace school
