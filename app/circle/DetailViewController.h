#pragma once

#include "circle/HcCustomKeyboard.h"
#include "circle/cellDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ProgressHUD;
}

namespace school {

class YMTextData;

// The page of one circle post: the post cell in its detail form with its praise line and every
// comment, praise and its withdrawal, deleting an own post, opening a praiser or commenter,
// copying a comment, paging the comments and sending one through the comment input bar. The
// opener hands it the very layout record its own list holds (setShuoshuo) before the push, so
// what the page changes shows in the opener's list too; the opener hears of it by
// notification. A praise, a delete or a comment sent keeps the page until its answer, which is
// stored and told to the other pages also after the user has gone back; the page's other
// answers are dropped once it has gone. Main thread only.
class DetailViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::AlertViewDelegate,
                             public cellDelegate,
                             public HcCustomKeyboardDelegate {
public:
    static constexpr double kFooterDelay = 2.0;
    static constexpr int kDeleteAlertTag = 1;

    DetailViewController();
    ~DetailViewController() override;

    static std::shared_ptr<DetailViewController> create() { return std::make_shared<DetailViewController>(); }

    // The only input: the post to show, given between creation and the push.
    void setShuoshuo(std::shared_ptr<YMTextData> shuoshuo);
    const std::shared_ptr<YMTextData>& shuoshuo() const { return m_shuoshuo; }

    const std::vector<std::shared_ptr<YMTextData>>& tableDataSource() const { return m_rows; }
    const std::shared_ptr<ui::TableView>& mainTable() const { return m_table; }
    // The comment cursor: "" starts again at the newest comments.
    const std::string& currentLastAfterID() const { return m_currentLastAfterID; }
    const std::vector<std::string>& postIdArray() const { return m_postIdArray; }
    bool isFetchingComments() const { return m_fetching; }
    // The page's comment input bar, once the first comment page has come.
    const std::shared_ptr<HcCustomKeyboard>& inputBar() const { return m_bar; }
    // The row's height from its layout record.
    static float rowHeight(const YMTextData& row);
    // The content hash of a comment: MD5 hex of the text as typed and the local time
    // "yyyymmddHHmmssSSS" (minutes in the fifth and sixth places).
    static std::string commentHash(const std::string& typed);
    static std::string stringFromDate();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void waitViewShow();
    void waitViewHide();
    void getZanList();
    void getPingLunList();
    void addPraise();
    void deleteAction();
    void deleteBlog();
    void replyMessage();
    void footerRereshing();
    void showTextView();
    void hideTextView();
    void TextViewHide();
    void YMReplyInputWithReply(const std::string& text, const foundation::Value& replyid, int appendTag);

    void talkBtnClick(ui::TextView& textView) override;

    void clickedUserName(const std::string& uid, const std::shared_ptr<ui::View>& cellIndex) override;
    void longClickRichText(const std::optional<ui::IndexPath>& idx, long replyIndex) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

private:
    std::shared_ptr<DetailViewController> self();
    void praiseListAnswered(const net::HttpResponse& response);
    void commentsAnswered(const net::HttpResponse& response);
    // praised: what the user asked for, a praise or its withdrawal.
    void praiseAnswered(int err, bool praised);
    void deleteAnswered(const net::HttpResponse& response);
    void commentAnswered(const net::HttpResponse& response, const std::string& content,
                         const std::string& typed);
    void removePostAfterAlert(const char* message);
    void popIfOnTop();
    void putTextBack(const std::string& typed);
    void setRow();
    void endFooter();
    void inputViewinit();
    std::string postIdText() const;

    std::shared_ptr<YMTextData> m_shuoshuo;
    std::vector<std::shared_ptr<YMTextData>> m_rows;
    std::shared_ptr<ui::TableView> m_table;
    std::shared_ptr<ui::ProgressHUD> m_hud;
    std::shared_ptr<HcCustomKeyboard> m_bar;
    std::string m_currentLastAfterID;
    std::vector<std::string> m_postIdArray;
    // Comment ids answered since the cursor was last reset: the cursor is their smallest.
    std::vector<std::int64_t> m_answeredIds;
    bool m_fetching = false;
    std::vector<net::HttpTask> m_transfers;
    std::vector<core::TimerHandle> m_timers;
};

} // namespace school
