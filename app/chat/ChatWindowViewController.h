#pragma once

#include "chat/ChartCell.h"
#include "chat/ChartSendTimeouts.h"
#include "chat/ChatVoice.h"
#include "chat/KeyBordVIew.h"
#include "common/images/PictureCompression.h"
#include "common/session/Observe.h"
#include "common/storage/MessageStore.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {
struct Notification;
}
namespace graphics {
class Image;
}
namespace net {
class SocketClient;
}
namespace ui {
class Button;
class ImageView;
class TextView;
class View;
} // namespace ui

namespace school {

class ChartCellFrame;
struct SendMessageAnswer;

// The screen of one conversation, with a person (destType "0") or a group ("1"): its history
// from the Msg table, the messages that arrive while it is open, and the user's own, which it
// sends over the long connection (200) and follows until their acknowledgement: shown at once
// with a spinner, stored as not yet sent ("2"), marked sent ("1") with the server's id when
// the answer comes, or failed after 15.0 s without one (ChartSendTimeouts), from where they
// can be sent again. It hosts the input bar, the tool panel (camera and album: picture
// messages, uploaded to the file server first) and the right button's menu (the person card
// or the group screen, deleting the conversation's history).
//
// Leaving it clears the conversation's unread count and takes it off the total and the chat
// badge. Main thread only. Its observers, timers and transfers end with it; acknowledgements
// of its messages that come later are settled by PendingChatMessages.
class ChatWindowViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public KeyBordVIewDelegate,
                                 public KeyBordVIewRecordDelegate,
                                 public ChatVoiceHost,
                                 public ChartCellDelegate,
                                 public ui::AlertViewDelegate,
                                 public ui::ActionSheetDelegate,
                                 public ui::ImagePickerControllerDelegate {
public:
    // A conversation with a user (destType "0") or a group ("1"), by its id. A group window
    // asks for the members' names and head pictures at once when the session has a network
    // and a session id.
    static std::shared_ptr<ChatWindowViewController> initWithID(const std::string& destId,
                                                                const std::string& destType);
    ChatWindowViewController(std::string destId, std::string destType);
    ~ChatWindowViewController() override;

    static constexpr const char* kPerson = "0";
    static constexpr const char* kGroup = "1";
    static constexpr double kInputBarHeight = 50;
    static constexpr double kTopBarHeight = 64;
    static constexpr double kToolPanelHeight = 160;
    static constexpr double kToolPanelCloseDuration = 0.3;
    static constexpr double kShowTimeGap = 300.0;
    // What the table takes for a row of the history until it is laid out: about a one-line
    // message without a time label.
    static constexpr double kEstimatedRowHeight = 60;
    static constexpr double kPictureMaxWidth = PictureCompression::kMaxWidth;
    static constexpr std::size_t kPictureMaxBytes = PictureCompression::kMaxBytes;
    static constexpr int kResendSheetTag = 10;
    static constexpr int kPictureSheetTag = 100;
    static constexpr const char* kPicturePlaceholder = "btn_picture_unchecked.png";
    static constexpr const char* kOwnHeadPicture = "ic_head_portrait_example.png";
    // The message types of a row.
    static constexpr const char* kTextMessage = "0";
    static constexpr const char* kPictureMessage = "1";
    static constexpr const char* kVoiceMessage = "2";

    const std::string& destId() const { return m_destId; }
    const std::string& destType() const { return m_destType; }
    bool isGroup() const { return m_destType == kGroup; }

    // Set by the openers to the conversation key; nothing reads it.
    std::string deleteRow;

    // --- State
    // The table's rows, oldest first: the history of the last load, then what was sent and
    // received since. A row of the history is laid out when it is first needed (shown,
    // measured, or found for an acknowledgement, a failure or a resend), so that opening a
    // long conversation costs its rows on screen, not all of them.
    std::size_t rowCount() const { return m_frames.size(); }
    // The row's frame, laid out now if it was not yet.
    const std::shared_ptr<ChartCellFrame>& cellFrame(std::size_t row);
    bool isLaidOut(std::size_t row) const { return row < m_frames.size() && m_frames[row]; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ui::View>& chatToolView() const { return m_chatToolView; }
    const std::shared_ptr<ui::Button>& nextButton() const { return m_nextButton; }
    bool isPicker() const { return m_isPicker; }
    bool isGoback() const { return m_isGoback; }
    double keyboardHeight() const { return m_height; }
    const ChartSendTimeouts& sendTimeouts() const { return m_sendTimeouts; }
    // The picture chosen in the picker until it is sent or the choice is cancelled.
    std::shared_ptr<graphics::Image> sendImage;

    // --- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- History, arrivals, table (ChatWindowViewController.cpp)
    void tableViewScrollCurrentIndexPath();
    // 1 when uid (a number or its text) is the user's own id, else 0.
    static int isFromSelf(const foundation::Value& uid);
    // The conversation's rows again, oldest first.
    void initwithData();
    void receiveMsg(const foundation::Notification& note);
    void hideChatTool();
    void keyboardShow(const foundation::Notification& note);
    void keyboardHide(const foundation::Notification& note);

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    // The laid-out height, or a one-line message's for a row not laid out yet.
    std::optional<double> estimatedHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    // Fetches the voice file of a voice row about to show (ChatVoice).
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell,
                         const ui::IndexPath& indexPath) override;

    // --- Voice (ChatWindowViewController+Voice.cpp): holds, upload, playback in ChatVoice
    const std::shared_ptr<ChatVoice>& voice() const { return m_voice; }
    void beginRecord() override;
    void finishRecord() override;
    std::shared_ptr<ui::View> voiceHostView() override;
    void showOwnVoice(const std::string& stamp, const std::string& msgId, const std::string& hash) override;
    void sendVoiceKey(const std::string& key, const std::string& msgId, const std::string& hash) override;
    void reloadVoiceRow(const ui::IndexPath& indexPath) override;

    // ChartCellDelegate
    void chartCell(ChartCell& cell, const std::string& content) override;
    void imageFullScreem(const std::shared_ptr<ui::ImageView>& imageView, const std::string& url) override;
    void showPersonDetail(const std::string& uid) override;
    void repeatActionWith(const ui::IndexPath& idx) override;

    // --- Sending (ChatWindowViewController+Send.cpp)
    void talkBtnClick(ui::TextView& textView) override;
    // Appends the pending entry and writes the 200 request: type "0" text, "1" picture,
    // "2" voice (content a file key for the last two).
    void sendMsg(const std::string& type, const std::string& content, const std::string& msgId,
                 const std::string& hash);
    // The time label of an own message: "MM-dd HH:mm" when the conversation has no sent or
    // received message yet or its newest is more than 300 s old, else "".
    std::string calculateTimedifference();
    // The local time now as "yyyymmddHHmmssSSS" (minutes where the month would be).
    static std::string stringFromDate();
    // The one way an own message starts: shown at once as sending, stored as failed until
    // the service acknowledges it. `msgType` is kTextMessage, kPictureMessage (content the
    // picture's stamp) or kVoiceMessage (the recording's stamp).
    std::shared_ptr<ChartCellFrame> addOwnMessage(const char* msgType, const std::string& content,
                                                  const std::string& msgId, const std::string& hash);
    void SendMsgSuc(const SendMessageAnswer& answer);
    void sendFailureWith(const foundation::Notification& note);
    void isSendOfNotSuccess();

    // ActionSheetDelegate: the resend sheet (tag 10) and the picture confirmation (tag 100).
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
    void willPresentActionSheet(ui::ActionSheet& actionSheet) override;

    // --- Pictures (ChatWindowViewController+Picture.cpp)
    void cameraAction();
    void picAction();
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    // Shrinks the picture to 600 wide, compresses it under 150000 bytes where it can, uploads
    // it ("chat") and then sends its key with the message's id and hash.
    void postData(const std::shared_ptr<graphics::Image>& image, const std::string& msgId,
                  const std::string& hash);
    void sendMsgWithPicKey(const std::string& key, const std::string& msgId, const std::string& hash);
    // The JPEG sent for a picture: at most 600 wide; quality 0.9, then 0.1 less while the
    // bytes are more than 150000 and the quality above 0.2.
    static foundation::Data pictureData(const std::shared_ptr<graphics::Image>& image);

    // --- Tools, menu, history deletion, members (ChatWindowViewController+Tools.cpp)
    void chatToolViewInit();
    void initRightBtn();
    void chatToolShow(ui::Button& addBtn) override;
    void chatToolHide() override;
    void showLookOrDelete();
    void lookMessage();
    void deleteChartrecord();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void deleteMsgRecord();
    void groupMenberList();
    void getgmList();

private:
    std::shared_ptr<ChatWindowViewController> self();
    double tableRestingHeight() const;
    // Observers for the window's life, or from an appearance to the next disappearance.
    void observeForLife(const char* name, void (ChatWindowViewController::*handler)());
    void observeForLife(const char* name,
                        void (ChatWindowViewController::*handler)(const foundation::Notification&));
    void observeWhileShown(const char* name,
                           void (ChatWindowViewController::*handler)(const foundation::Notification&));
    void clearUnreadCount();
    const std::string& msgIdOf(std::size_t row) const;
    void appendRow(std::shared_ptr<ChartCellFrame> frame);
    void scrollToNewest(bool animated);
    void appendOwnMessage(const std::shared_ptr<ChartCellFrame>& frame);
    std::optional<std::size_t> rowOfMessage(const std::string& msgId) const;
    void resendRow(std::size_t row);
    void sendPicture();

    std::string m_destId;
    std::string m_destType;
    std::shared_ptr<net::SocketClient> m_socket;
    // The rows, side by side: the message as stored (empty for a row sent or received while
    // the window is open) and the frame once laid out (from the start for those).
    std::vector<ConversationMessage> m_stored;
    std::vector<std::shared_ptr<ChartCellFrame>> m_frames;
    // The head-picture keys as the history was loaded: what its rows show when they are laid
    // out later.
    foundation::Value m_historyIcons;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::View> m_chatToolView;
    std::shared_ptr<ui::Button> m_nextButton;
    std::shared_ptr<ui::ImagePickerController> m_picker;
    bool m_isPicker = false;
    bool m_isGoback = true;
    double m_height = 0;
    bool m_appearedOnce = false;
    // The message type, content and id of the last send, and its show time (cleared by
    // every acknowledgement).
    std::string m_msgType;
    std::string m_content;
    std::string m_lastMsgId;
    std::string m_showTime;
    std::optional<ui::IndexPath> m_resendIndexPath;
    ChartSendTimeouts m_sendTimeouts;
    std::vector<net::HttpTask> m_transfers;
    // Observers that live from a first appearance, or from the view's load, to the end.
    std::vector<Subscription> m_lifeSubscriptions;
    // Observers that live from an appearance to the next disappearance.
    std::vector<Subscription> m_shownSubscriptions;
    std::shared_ptr<ChatVoice> m_voice;
    // "SpeekBtnpress" is heard from the view's load until the window first disappears.
    Subscription m_speekSubscription;
};

} // namespace school
