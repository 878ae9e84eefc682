#pragma once

#include "contacts/PersonRecord.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class Button;
class ImageView;
class ProgressHUD;
} // namespace ui

namespace school {

// The person card ("个人信息") of one other user: head picture, nickname, gender, identity and
// full name from the person record ("/GetWantUser"), and the buttons the relation allows:
// send message, add friend, personal posts; for a friend (or the user's own id) a more menu
// that deletes the friendship. The buttons come only with a record; without network or
// session the card stays empty. Main thread only; its transfers end with it.
class PersonDetailViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::AlertViewDelegate {
public:
    static std::shared_ptr<PersonDetailViewController> initWithUID(const std::string& uid);
    explicit PersonDetailViewController(std::string uid);
    ~PersonDetailViewController() override;

    static constexpr double kTableTop = 64;
    static constexpr double kRowHeight = 49;
    static constexpr double kHeaderHeight = 95;
    static constexpr double kButtonHeight = 45;
    static constexpr double kButtonStep = 60;
    static constexpr int kDeleteAlertTag = 100;
    static constexpr int kNoUserAlertTag = 2;
    static constexpr int kChatTabIndex = 1;

    // What a button does.
    enum class Action { SendMessage, AddFriend, PersonalPosts };
    struct CardButton {
        std::string title;
        bool blue = true; // blue with a white title, else white with a blue title
        Action action = Action::SendMessage;
    };
    // The buttons, top to bottom, of a friend (or oneself) and otherwise of the relation.
    static std::vector<CardButton> buttonsFor(bool isFriend, std::int64_t relation);
    // The gap between the table's bottom and the first button: 10 for a stranger alone.
    static double firstButtonGap(bool isFriend, std::int64_t relation);

    const std::string& uid() const { return m_uid; }
    bool needBack() const { return m_needBack; }
    void setNeedBack(bool needBack) { m_needBack = needBack; }
    // Set by the circle's one-person page; nothing reads it.
    int tagNum() const { return m_tagNum; }
    void setTagNum(int tagNum) { m_tagNum = tagNum; }

    bool isFriend() const { return m_isFriend; }
    bool moreBtnShow() const { return m_moreBtnShow; }
    bool isNext() const { return m_isNext; }
    // The record as it came, and what the card read of it (after a successful answer).
    const std::optional<foundation::Value>& record() const { return m_data; }
    const PersonRecord& person() const { return m_person; }
    const std::shared_ptr<ui::TableView>& infoTable() const { return m_infoTable; }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return m_buttons; }
    const std::shared_ptr<ui::Button>& moreButton() const { return m_moreButton; }

    void viewDidLoad() override;

    void getInfo();
    void goToChat();
    void addFrd();
    void openPersonalPosts();
    void showMoreMenu();
    void deleteFriend();

    // Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

private:
    std::shared_ptr<PersonDetailViewController> self();
    void addButtons();
    void showWait();
    void hideWait();
    void showHeadPicture();
    void lowerUnreadCount();

    std::string m_uid;
    bool m_needBack = false;
    int m_tagNum = 0;
    bool m_isFriend = false;
    bool m_moreBtnShow = false;
    bool m_isNext = true;
    std::optional<foundation::Value> m_data;
    PersonRecord m_person;
    std::shared_ptr<graphics::Image> m_headImage;
    std::shared_ptr<ui::ImageView> m_headView;
    std::shared_ptr<ui::TableView> m_infoTable;
    std::shared_ptr<ui::ProgressHUD> m_waitView;
    std::shared_ptr<ui::Button> m_moreButton;
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
    std::vector<net::HttpTask> m_transfers;
};

} // namespace school
