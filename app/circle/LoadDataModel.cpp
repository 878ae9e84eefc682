/*
 * Joins three flat lists into one WFMessageBody per post. Praise records and comment rows are
 * grouped by post id through a sorted index, and the new bodies replace contentDataSource.
 * loadTextData then wraps each body in a YMTextData measured at screen width and replaces
 * tableDataSource with the result. insertNewBlog changes only a page's rows, and deleteOldBlog
 * changes only the body list.
 */
#include "circle/LoadDataModel.h"

#include "circle/CircleIds.h"
#include "circle/YMTextData.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/CurrentUser.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cstdint>

namespace school {

namespace {

// The records of each post id that is a number, in their order: one sorted list of (id,
// position) for the whole list instead of a list per post.
template <class Record> class ByPostId {
public:
    // The index keeps a reference to the records, so they must outlive it; DataMessageArr builds
    // it from its own arguments.
    explicit ByPostId(const std::vector<Record>& records) : m_records(records) {
        m_index.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            if (const auto id = numericId(records[i].postId)) m_index.emplace_back(*id, i);
        // The stable sort keeps the records of one id in list order. For example, ids "7", "3",
        // "7", "x" give (3,1), (7,0), (7,2); forEach("7") visits record 0 and then record 2, and
        // "x" is never indexed.
        std::stable_sort(m_index.begin(), m_index.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // Calls fn with each record of the post, in the records' order.
    template <class Fn> void forEach(const std::string& postId, Fn&& fn) const {
        const auto id = numericId(postId);
        if (!id) return;
        // A binary search finds the id's first entry, then the loop walks its run of equal
        // entries, so a lookup costs the log of the list plus the post's records.
        auto at = std::lower_bound(m_index.begin(), m_index.end(), *id,
                                   [](const auto& entry, std::int64_t value) { return entry.first < value; });
        for (; at != m_index.end() && at->first == *id; ++at)
            fn(m_records[at->second]);
    }

private:
    const std::vector<Record>& m_records;
    std::vector<std::pair<std::int64_t, std::size_t>> m_index;
};

} // namespace

std::shared_ptr<LoadDataModel> LoadDataModel::dataModel() {
    return AppEnvironment::current().instance<LoadDataModel>();
}

LoadDataModel::Rows LoadDataModel::DataMessageArr(const std::vector<MessageDO>& messages,
                                                  const std::vector<LoadPraiseInfo>& praises,
                                                  const std::vector<LoadReplyDO>& replies) {
    // One index per list instead of a walk over both lists for every post.
    const ByPostId praisesOf(praises);
    const ByPostId repliesOf(replies);
    const auto session = currentUser();
    // The last build is dropped, so each call starts from the given lists alone.
    contentDataSource.clear();
    contentDataSource.reserve(messages.size());
    for (const MessageDO& message : messages) {
        WFMessageBody& body = contentDataSource.emplace_back();
        *body.posterPostImgUrl = message.postFiles;
        body.postRange = message.postRange;
        body.posterImgstr = message.posterIcon;
        body.posterCoverImgstr = message.posterCoverImg;
        body.posterContent = message.postContent;
        body.postId = message.postId;
        body.isSuccess = message.isSuccess.value_or("");
        praisesOf.forEach(message.postId, [&](const LoadPraiseInfo& praise) {
            const bool own = sameNumericId(praise.uid, session->identity().uid);
            // The own praise shows the name the user has now, not the one it was given with.
            body.addPraiser(
                {own ? session->identity().nickname : praise.nick, praise.uid, praise.xm, praise.rateCnt},
                own);
        });
        body.posterUid = message.posterUid;
        body.posterNick = message.posterNick;
        repliesOf.forEach(message.postId, [&](const LoadReplyDO& reply) {
            // A comment without content is skipped in both lists, so posterReplies and
            // repliesUidArray keep the same length and order.
            if (!reply.content) return;
            body.posterReplies->push_back({reply.nick, reply.uid, reply.idNum, "", *reply.content});
            body.repliesUidArray->push_back(reply.uid);
        });
        body.posterTime = message.postTime;
        body.posterPostImage->assign(message.postFiles.begin(), message.postFiles.end());
    }
    return loadTextData();
}

std::shared_ptr<YMTextData> LoadDataModel::measuredRow(const WFMessageBody& body) {
    auto data = YMTextData::create();
    data->setMessageBody(body);
    // All three heights are measured at this one full screen width.
    const auto width = static_cast<float>(ui::Screen::main().size().width);
    data->unFoldShuoHeight = data->calculateShuoshuoHeightWithWidth(width, true);
    data->replyHeight = data->calculateReplyHeightWithWidth(width);
    data->favourHeight = data->calculateFavourHeightWithWidth(width);
    return data;
}

LoadDataModel::Rows LoadDataModel::loadTextData() {
    Rows rows;
    rows.reserve(contentDataSource.size());
    for (const WFMessageBody& body : contentDataSource)
        rows.push_back(measuredRow(body));
    // The rows are built aside and moved in, then returned by copy. The caller gets its own
    // vector, but the YMTextData objects are shared with tableDataSource.
    tableDataSource = std::move(rows);
    return tableDataSource;
}

LoadDataModel::Rows& LoadDataModel::insertNewBlog(WFMessageBody body, Rows& dataSource) {
    // The new row goes first, and every later row shifts down by one.
    dataSource.insert(dataSource.begin(), measuredRow(body));
    return dataSource;
}

void LoadDataModel::deleteOldBlog(const std::string& postId) {
    const auto found = std::find_if(contentDataSource.begin(), contentDataSource.end(),
                                    [&](const WFMessageBody& body) { return body.postId == postId; });
    // Only the first match is erased; a second body with the same post id stays.
    if (found != contentDataSource.end()) contentDataSource.erase(found);
}

} // namespace school
