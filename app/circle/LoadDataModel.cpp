#include "circle/LoadDataModel.h"

#include "circle/CircleIds.h"
#include "circle/YMTextData.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/CurrentUser.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace school {

namespace {

// The records of each post id that is a number, in their order.
template <class Record>
std::unordered_map<std::int64_t, std::vector<const Record*>> byPostId(const std::vector<Record>& records) {
    std::unordered_map<std::int64_t, std::vector<const Record*>> index;
    for (const Record& record : records)
        if (const auto id = numericId(record.postId)) index[*id].push_back(&record);
    return index;
}

template <class Record>
const std::vector<const Record*>&
recordsOf(const std::unordered_map<std::int64_t, std::vector<const Record*>>& index,
          const std::string& postId) {
    static const std::vector<const Record*> none;
    const auto id = numericId(postId);
    if (!id) return none;
    const auto found = index.find(*id);
    return found == index.end() ? none : found->second;
}

} // namespace

std::shared_ptr<LoadDataModel> LoadDataModel::dataModel() {
    return AppEnvironment::current().instance<LoadDataModel>();
}

LoadDataModel::Rows LoadDataModel::DataMessageArr(const std::vector<MessageDO>& messages,
                                                  const std::vector<LoadPraiseInfo>& praises,
                                                  const std::vector<LoadReplyDO>& replies) {
    // One index per list instead of a walk over both lists for every post.
    const auto praisesOf = byPostId(praises);
    const auto repliesOf = byPostId(replies);
    const auto session = currentUser();
    contentDataSource.clear();
    contentDataSource.reserve(messages.size());
    for (const MessageDO& message : messages) {
        WFMessageBody body;
        *body.posterPostImgUrl = message.postFiles;
        body.postRange = message.postRange;
        body.posterImgstr = message.posterIcon;
        body.posterCoverImgstr = message.posterCoverImg;
        body.posterContent = message.postContent;
        body.postId = message.postId;
        body.isSuccess = message.isSuccess.value_or("");
        for (const LoadPraiseInfo* praise : recordsOf(praisesOf, message.postId)) {
            const bool own = sameNumericId(praise->uid, session->identity().uid);
            // The own praise shows the name the user has now, not the one it was given with.
            FavourBody praiser{own ? session->identity().nickname : praise->nick, praise->uid, praise->xm,
                               praise->rateCnt};
            if (!praiser.favourNick.empty()) body.posterFavour->push_back(praiser.favourNick);
            body.favourUidArray->push_back(praise->uid);
            body.posterFavourInfo->push_back(std::move(praiser));
            if (own) body.isFavour = true;
        }
        body.posterUid = message.posterUid;
        body.posterNick = message.posterNick;
        for (const LoadReplyDO* reply : recordsOf(repliesOf, message.postId)) {
            if (!reply->content) continue;
            body.posterReplies->push_back({reply->nick, reply->uid, reply->idNum, "", *reply->content});
            body.repliesUidArray->push_back(reply->uid);
        }
        body.posterTime = message.postTime;
        body.posterPostImage->assign(message.postFiles.begin(), message.postFiles.end());
        contentDataSource.push_back(std::move(body));
    }
    return loadTextData();
}

std::shared_ptr<YMTextData> LoadDataModel::measuredRow(const WFMessageBody& body) {
    auto data = YMTextData::create();
    data->setMessageBody(body);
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
    tableDataSource = std::move(rows);
    return tableDataSource;
}

LoadDataModel::Rows& LoadDataModel::insertNewBlog(WFMessageBody body, Rows& dataSource) {
    dataSource.insert(dataSource.begin(), measuredRow(body));
    return dataSource;
}

void LoadDataModel::deleteOldBlog(const std::string& postId) {
    const auto found = std::find_if(contentDataSource.begin(), contentDataSource.end(),
                                    [&](const WFMessageBody& body) { return body.postId == postId; });
    if (found != contentDataSource.end()) contentDataSource.erase(found);
}

} // namespace school
