#pragma once

#include "circle/LoadPraiseInfo.h"
#include "circle/LoadReplyDO.h"
#include "circle/MessageDO.h"
#include "circle/WFMessageBody.h"

#include <memory>
#include <string>
#include <vector>

namespace school {

class YMTextData;

// The feed model builder: joins the circle data model's three lists (posts, praise records,
// comment rows) into one WFMessageBody per post, wraps each in its layout data and measures
// it for the screen width; the result is the rows of a circle page. One instance per
// environment; it keeps only its last build, so each page keeps its own copy of the rows it
// gets. Main thread only.
//
// Praise records and comment rows belong to a post when their post ids and the post's are
// the same number; an id that is not a number belongs to nothing.
class LoadDataModel {
public:
    static std::shared_ptr<LoadDataModel> dataModel();

    using Rows = std::vector<std::shared_ptr<YMTextData>>;

    // One body per post, in the order of the posts; then loadTextData().
    Rows DataMessageArr(const std::vector<MessageDO>& messages, const std::vector<LoadPraiseInfo>& praises,
                        const std::vector<LoadReplyDO>& replies);
    // Wraps and measures the bodies of the last build; the new tableDataSource.
    Rows loadTextData();
    // A measured row for a freshly composed post at the top of a page's rows. The builder's
    // own lists stay as they are.
    Rows& insertNewBlog(WFMessageBody body, Rows& dataSource);
    // Forgets the first body of the last build with that post id (compared as text); the
    // pages' rows stay as they are.
    void deleteOldBlog(const std::string& postId);

    // A layout data object for the body with the three heights a row needs, measured at the
    // main screen's width.
    static std::shared_ptr<YMTextData> measuredRow(const WFMessageBody& body);

    std::vector<WFMessageBody> contentDataSource;
    Rows tableDataSource;
};

} // namespace school
