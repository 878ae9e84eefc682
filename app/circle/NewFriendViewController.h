#pragma once

#include "circle/LoadDataDelegate.h"
#include "circle/LoadDataModel.h"
#include "circle/LoadMessageModel.h"
#include "circle/cellDelegate.h"
#include "common/session/Observe.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Timer;
}
namespace graphics {
class Image;
}
namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

class TableHeaderView;
class YMButton;

// The circle tab's root screen: the own cover, head picture and name over the feed, one post
// cell per post, newest first. The rows come from the circle cache through the circle data
// model and the feed model builder; a pull at the top asks for the newest posts, one at the
// bottom for older ones. The page carries out the cells' actions (praise, comments, delete,
// a poster's page), publishes the posts the compose page hands over (pictures first, then
// the post; resent from a failed row), and changes the own cover picture. While it is shown
// it checks the network every 2 s and slides an offline banner in or out.
//
// Actions on a post find it again by its id when their answer comes: the rows may have
// changed in between. Main thread only; answers and timers hold the page weakly.
class NewFriendViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public LoadDataDelegate,
                                public cellDelegate,
                                public ui::AlertViewDelegate,
                                public ui::ActionSheetDelegate,
                                public ui::ImagePickerControllerDelegate {
public:
    static constexpr double kNetworkCheckInterval = 2.0;
    static constexpr double kPullDelay = 2.0;
    static constexpr double kHeadRefreshHeight = 104;
    static constexpr const char* kEmptyText = "这个人太懒啦，还没有任何动态";
    static constexpr const char* kNoConnection = "无法连接到服务器";
    static constexpr const char* kAddPostPicture = "ic_circle_write_unchecked_ios.png";
    static constexpr const char* kCoverFailed = "封面更换失败";
    // The tag of the add-post button in the navigation bar.
    static constexpr int kAddPostTag = 301;

    NewFriendViewController();
    ~NewFriendViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- The feed
    void reloadtab();
    void hideBadge();
    void headerRereshing();
    void footerRereshing();
    void checkNetWork();
    void updateDatasource();
    void updataDatasourceNotification(const foundation::Notification& note);
    void loadCircleDataSucess() override;
    void loadCircleDataFile() override;

    // --- Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // --- Actions on a post
    void favourAction(YMButton& button);
    void replyAction(YMButton& button);
    void deleteAction(YMButton& button);
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void clickHeadImg();
    void showUserAllAticlesWithInfo(const std::shared_ptr<YMTextData>& info,
                                    const std::shared_ptr<graphics::Image>& icon,
                                    const std::shared_ptr<ui::View>& cellIndex) override;
    void clickedUserName(const std::string& uid, const std::shared_ptr<ui::View>& cellIndex) override;
    void longClickRichText(const std::optional<ui::IndexPath>& idx, long replyIndex) override;

    // --- Publishing
    // Opens the compose page (with a network).
    void nextPage();
    // The compose page's hand-over: the post goes to the top and on its way.
    void deliverMessage(const WFMessageBody& body);
    void sendFailureBlogWithPostId(const std::string& postId) override;
    void repeatActionWith(const std::optional<ui::IndexPath>& idx) override;

    // --- The cover picture
    void changeBackgroundImage();
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
    void openCamera();
    void openPicLibrary();
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    // The part of the picture with the aspect of a header picture area of that size: the top
    // of a taller picture, the middle of a wider one.
    static ui::Rect cutRect(ui::Size picture, ui::Size area);
    std::shared_ptr<graphics::Image> cutImage(const std::shared_ptr<graphics::Image>& image) const;
    void upLoadImage(const std::shared_ptr<graphics::Image>& image);
    void upLoadCoverImag(const std::string& key, const std::shared_ptr<graphics::Image>& image);

    // --- State, for the tests and the screenshots
    const LoadDataModel::Rows& tableDataSource() const { return m_tableDataSource; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<TableHeaderView>& headerView() const { return m_header; }
    const std::shared_ptr<ui::ActivityIndicatorView>& coverIndicator() const { return m_coverIndicator; }
    const std::shared_ptr<ui::Label>& emptyLabel() const { return m_emptyLabel; }
    const std::shared_ptr<ui::Button>& offlineBanner() const { return m_tip; }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return m_HUD; }
    bool isSending() const { return m_isSending; }
    bool canDelete() const { return m_canDelete; }
    bool isPressed() const { return m_isPressed; }
    const std::string& lastPostId() const { return m_lastPostId; }
    bool hasCheckTimer() const;
    // Two post ids name the same post: equal texts, or equal numbers.
    static bool sameFeedPost(const std::string& a, const std::string& b);

private:
    // One sending of an own post: a file key per picture, in the pictures' order, as the
    // uploads answer. A resend starts a new attempt; answers of an older one are dropped.
    struct Attempt {
        int number = 0;
        std::vector<std::optional<std::string>> keys;
        std::vector<std::string> temporaryKeys;
        std::size_t answered = 0;
    };

    void makeTable();
    void waitViewShow();
    void waitViewHide();
    void endRefreshing();
    // Ends the one pull under way: the header's if it runs, else the footer's.
    void endRunningPull();
    void startNetworkCheck();
    void stopNetworkCheck();
    void pullStep(bool header, int type);
    void requestTimedOut();
    bool canReach() const;
    void noConnectionToast() const;
    // The row of a feed button's post, once the network is known to be there (else the
    // no-connection toast); the button's path becomes the selected one.
    std::optional<std::size_t> reachableRowOf(const YMButton& button);
    std::optional<std::size_t> rowOfPost(const std::string& postId) const;
    std::optional<std::size_t> rowAt(const std::optional<ui::IndexPath>& path) const;
    void remember(std::size_t row);
    void pushDetail(std::size_t row);
    void reloadRows();

    // praised: what the user asked for, a praise or its withdrawal.
    void praiseAnswered(const std::string& postId, int err, bool praised);
    void deleteBlog();
    void removeDeletedPost(const std::string& postId, bool published, std::optional<std::size_t> at);

    void startSending(const std::string& postId);
    void uploadImageWithBlogInfo(const std::string& postId, int attempt);
    void uploadAnswered(const std::string& postId, int attempt, std::size_t slot, const std::string& key);
    void sendRequestOfDeliverMSG(const std::string& postId, int attempt);
    void publishAnswered(const std::string& temporaryId, std::vector<std::string> files,
                         const std::string& postId, const std::string& sendTime);

    void coverUploadAnswered(const net::HttpResponse& response,
                             const std::shared_ptr<graphics::Image>& cropped);
    void stopCoverIndicator();

    LoadDataModel::Rows m_tableDataSource;
    // The model's whole read of the feed the rows were last built from, and how many of its
    // posts they have taken since: a page added after them adds its rows only.
    std::uint64_t m_rowsRead = 0;
    std::size_t m_postsTaken = 0;
    std::optional<ui::IndexPath> m_index;
    std::optional<ui::IndexPath> m_selectedIndexPath;
    std::optional<ui::IndexPath> m_deleteIndexPath;
    // The post whose delete is being confirmed or sent, taken at the tap.
    std::string m_deletePostId;
    bool m_canDelete = true;
    bool m_isSending = false;
    bool m_isPressed = false;
    std::string m_lastPostId;
    std::map<std::string, Attempt> m_attempts;
    int m_attemptCount = 0;

    std::shared_ptr<core::Timer> m_timer;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<TableHeaderView> m_header;
    std::shared_ptr<ui::ActivityIndicatorView> m_coverIndicator;
    std::shared_ptr<ui::Label> m_emptyLabel;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
    std::shared_ptr<ui::Button> m_tip;
    std::shared_ptr<ui::ImagePickerController> m_picker;
    std::vector<net::HttpTask> m_transfers;
    Subscription m_updateSubscription;
    Subscription m_changeSubscription;
    Subscription m_timedOutSubscription;
};

} // namespace school
