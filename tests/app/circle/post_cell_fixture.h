/*
 * Sets up post-cell tests on a key window. The constructor makes the current user uid "100",
 * nickname "我", with networkStatus 1. Static helpers fill a WFMessageBody and append pictures,
 * praise and comments to it. Each test builds a body, adds what it needs, turns it into a
 * YMTextData with LoadDataModel::measuredRow, and passes that to show(). show() configures a cell
 * wired to the shared RecordingCellDelegate. The delegate turns each callback into one string in
 * calls, so a test can compare the whole list of calls in order.
 */
#pragma once

// Post cells on a key window: a signed-in user ("100", nickname "我") on a reachable network,
// posts measured by the feed model builder, and a delegate that writes down what it is told.

#include "circle/LoadDataModel.h"
#include "circle/YMTableViewCell.h"
#include "circle/YMTextData.h"
#include "circle/cellDelegate.h"
#include "common/session/CurrentUser.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/support/circle_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace circle_test {

using namespace school;

// What a page would hear from its cells, one line per call.
class RecordingCellDelegate : public cellDelegate {
public:
    // Records "long", then the index path's description or "none", then the reply index.
    void longClickRichText(const std::optional<ui::IndexPath>& idx, long replyIndex) override {
        calls.push_back(foundation::format("long %@ %ld", idx ? idx->describe() : "none", replyIndex));
    }
    void showUserAllAticlesWithInfo(const std::shared_ptr<YMTextData>& info,
                                    const std::shared_ptr<graphics::Image>& icon,
                                    const std::shared_ptr<ui::View>& cellIndex) override {
        // Records the post id and the icon's name, and writes "none" for whichever of the two
        // pointers is null.
        calls.push_back(foundation::format("user %@ %@", info ? info->messageBody().postId : "none",
                                           icon ? icon->name() : "none"));
        // Only this callback and clickedUserName set lastCellIndex; the other callbacks leave it
        // as it was.
        lastCellIndex = cellIndex;
    }
    void clickedUserName(const std::string& uid, const std::shared_ptr<ui::View>& cellIndex) override {
        calls.push_back("name " + uid);
        lastCellIndex = cellIndex;
    }
    void repeatActionWith(const std::optional<ui::IndexPath>& idx) override {
        calls.push_back("repeat " + (idx ? idx->describe() : std::string("none")));
    }
    void sendFailureBlogWithPostId(const std::string& postId) override {
        calls.push_back("failed " + postId);
    }
    void clickRichText(long index, long replyIndex) override {
        calls.push_back(foundation::format("answer %ld %ld", index, replyIndex));
    }

    // One string per callback, in the order received; nothing clears it, so it holds every call
    // since the fixture was made.
    std::vector<std::string> calls;
    // Null until a user or name callback arrives; afterwards it holds the last view passed, which
    // may itself be null.
    std::shared_ptr<ui::View> lastCellIndex;
};

class PostCellTest : public CircleTest {
protected:
    // Posts built with posterUid "100" belong to this user, and the tests use that uid whenever
    // they need an own post.
    PostCellTest() {
        auto user = currentUser();
        user->identity().uid = "100";
        user->identity().nickname = "我";
        user->connection().networkStatus = 1;
    }

    // A post of another user with one line of text, by the feed model builder's hand.
    static WFMessageBody body(std::string postId = "12", std::string posterUid = "201") {
        WFMessageBody b;
        b.postId = std::move(postId);
        b.posterUid = std::move(posterUid);
        b.posterNick = "静静";
        b.posterImgstr = "icon-" + b.posterUid;
        b.posterContent = "今天开运动会";
        b.posterTime = "2015-09-01 10:00:00";
        b.postRange = "1,2";
        b.isSuccess = "1";
        return b;
    }
    // Adds the URLs "pic-0" to "pic-<count-1>". posterPostImage is then replaced by the whole URL
    // list, so it mirrors posterPostImgUrl, including URLs added earlier; a count of 0 adds
    // nothing.
    static void addPictures(WFMessageBody& b, int count) {
        for (int i = 0; i < count; ++i)
            b.posterPostImgUrl->push_back("pic-" + std::to_string(i));
        b.posterPostImage->assign(b.posterPostImgUrl->begin(), b.posterPostImgUrl->end());
    }
    // One praise by uid "7", written to three parallel lists; calling it twice adds the same
    // person twice.
    static void addPraise(WFMessageBody& b) {
        b.posterFavour->push_back("王老师");
        b.favourUidArray->push_back("7");
        b.posterFavourInfo->push_back({"王老师", "7", "王芳", "1"});
    }
    // The commenter's uid also goes into repliesUidArray so the two lists stay parallel; the
    // entry's third field is "c" plus the uid, e.g. "c31".
    static void addComment(WFMessageBody& b, std::string user = "李明", std::string uid = "31",
                           std::string text = "好") {
        b.posterReplies->push_back({std::move(user), uid, "c" + uid, "", std::move(text)});
        b.repliesUidArray->push_back(uid);
    }

    // A cell for the row, configured, at the top of the window.
    std::shared_ptr<YMTableViewCell> show(const std::shared_ptr<YMTextData>& data, int row = 0) {
        // The delegate and idx are set before setYMViewWith. The width comes from the main screen
        // and the height from heightForRow of the same data. Each call adds another cell at y 0,
        // and earlier cells stay on the window.
        auto cell = YMTableViewCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                   YMTableViewCell::kReuseIdentifier);
        cell->setDelegate(delegate);
        cell->idx = ui::IndexPath::forRow(row, 0);
        cell->setYMViewWith(data);
        cell->setFrame({0, 0, ui::Screen::main().size().width, YMTableViewCell::heightForRow(*data)});
        window->addSubview(cell);
        // Lets pending layout and loading finish before the test reads frames or texts.
        driver->settle();
        return cell;
    }

    // One delegate is shared by every cell show() makes in a test, so its calls mix all of their
    // events.
    std::shared_ptr<RecordingCellDelegate> delegate = std::make_shared<RecordingCellDelegate>();
};

} // namespace circle_test
