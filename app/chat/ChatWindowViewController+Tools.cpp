// The tool panel, the right button's menu, deleting the history, and the group's members.
#include "chat/ChatWindowViewController.h"
#include "common/navigation/Screens.h"
#include "common/requests/QueryCtgNumRequest.h"
#include "common/session/CurrentUser.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/MessageStore.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// The panel's tag holds its state: chatToolShow and chatToolHide read it to know whether the panel
// is open.
constexpr int kPanelClosed = 0;
constexpr int kPanelOpen = 1;

// Read afresh on each call.
ui::Size screenSize() {
    return ui::Screen::main().size();
}

} // namespace

// The panel starts at zero height on the view's bottom edge, marked closed and not yet added;
// chatToolShow adds it.
void ChatWindowViewController::chatToolViewInit() {
    m_chatToolView = ui::View::create({0, view()->bounds().height(), screenSize().width, 0});
    m_chatToolView->setBackgroundColor(ui::Color::white());
    m_chatToolView->setTag(kPanelClosed);
}

void ChatWindowViewController::initRightBtn() {
    m_nextButton = ui::Button::create(ui::ButtonType::Custom);
    // Groups get a small icon in a fixed frame, and others the three-point image.
    if (isGroup()) {
        m_nextButton->setFrame({235, 13, 25, 25});
        m_nextButton->setImage(graphics::Image::named("chat_group_nav"));
    } else {
        m_nextButton->setFrame({0, 0, 44, 44});
        m_nextButton->setImage(graphics::Image::named("threePoint_normal"));
    }
    m_nextButton->titleLabel()->setFont(graphics::Font::systemFont(18));
    std::weak_ptr<ChatWindowViewController> weak = self();
    // The target holds the window weakly, so the button does not keep it alive.
    m_nextButton->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto window = weak.lock()) window->showLookOrDelete();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(m_nextButton));
}

// --- The tool panel

void ChatWindowViewController::chatToolShow(ui::Button&) {
    // The buttons are removed and built again on every call, even when the panel is already open.
    while (!m_chatToolView->subviews().empty())
        m_chatToolView->subviews().back()->removeFromSuperview();
    std::weak_ptr<ChatWindowViewController> weak = self();
    struct Tool {
        ui::Rect frame;
        const char* image;
        const char* title;
        void (ChatWindowViewController::*action)();
    };
    // Two tools, camera and album, each a button with a centred label beneath. The action is a
    // member pointer called on the window once its weak pointer has been locked.
    for (const Tool& tool :
         {Tool{{80, 35, 50, 50}, "btn_camera_unchecked.png", "拍照", &ChatWindowViewController::cameraAction},
          Tool{{20, 35, 50, 50}, kPicturePlaceholder, "相册", &ChatWindowViewController::picAction}}) {
        auto button = ui::Button::create(ui::ButtonType::Custom, tool.frame);
        button->setImage(graphics::Image::named(tool.image));
        auto label = ui::Label::create({0, 60, 50, 20});
        label->setText(tool.title);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        button->addSubview(label);
        const auto action = tool.action;
        button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak, action] {
            if (auto window = weak.lock()) ((*window).*action)();
        });
        m_chatToolView->addSubview(button);
    }
    // When the panel is already open, only the buttons are renewed. This keeps the table from
    // being shortened twice.
    if (m_chatToolView->tag() != kPanelClosed) return;

    const ui::Size screen = screenSize();
    // Open at once: a second tap in the same turn finds it open and only renews the buttons.
    m_chatToolView->setTag(kPanelOpen);
    view()->addSubview(m_chatToolView);
    m_chatToolView->setFrame(
        {0, view()->bounds().height() - kToolPanelHeight, screen.width, kToolPanelHeight});
    if (auto bar = KeyBordVIew::customKeyboard()->mBackView) {
        const ui::Rect above{0, screen.height - kToolPanelHeight - kInputBarHeight, screen.width,
                             kInputBarHeight};
        bar->setFrame(above);
        // The add button took the keyboard down, and the bar's slide to its resting place ends
        // after this: placed again then, it stays above the panel instead of under it.
        std::weak_ptr<ui::View> weakBar = bar;
        std::weak_ptr<ui::View> panel = m_chatToolView;
        ui::View::animate(ui::Keyboard::kAnimationDuration, {}, [weakBar, panel, above](bool) {
            auto b = weakBar.lock();
            auto p = panel.lock();
            if (b && p && p->tag() == kPanelOpen) b->setFrame(above);
        });
    }
    // The table shrinks by the panel's height and chatToolHide grows it back by the same amount.
    // The tag makes each show pair with exactly one hide.
    const ui::Rect table = m_tableView->frame();
    m_tableView->setFrame({table.x(), table.y(), table.width(), table.height() - kToolPanelHeight});
    tableViewScrollCurrentIndexPath();
}

void ChatWindowViewController::chatToolHide() {
    // Does nothing unless the panel is open. The tag is reset before animating, so a second call
    // returns here.
    if (!m_chatToolView || m_chatToolView->tag() != kPanelOpen) return;
    m_chatToolView->setTag(kPanelClosed);
    const ui::Size screen = screenSize();
    std::weak_ptr<ui::View> bar = KeyBordVIew::customKeyboard()->mBackView;
    std::weak_ptr<ui::TableView> table = m_tableView;
    // The bar returns to the bottom of the screen and the table regains the panel's height in the
    // animation. The panel itself is removed at once, below.
    ui::View::animate(kToolPanelCloseDuration, [bar, table, screen] {
        if (auto b = bar.lock())
            b->setFrame({0, screen.height - kInputBarHeight, screen.width, kInputBarHeight});
        if (auto t = table.lock())
            t->setFrame(
                {t->frame().x(), t->frame().y(), t->frame().width(), t->frame().height() + kToolPanelHeight});
    });
    tableViewScrollCurrentIndexPath();
    m_chatToolView->removeFromSuperview();
}

// --- The right button's menu

void ChatWindowViewController::showLookOrDelete() {
    // Either entry leaves the conversation as it plays: the playback stops first.
    m_voice->audioPlayerStop();
    std::weak_ptr<ChatWindowViewController> weak = self();
    // The menu sits in the key window when there is one, and otherwise in this view.
    auto window = ui::Application::shared().keyWindowShared();
    ui::View& host = window ? static_cast<ui::View&>(*window) : *view();
    ui::PopupMenu::showMenuInView(host, {screenSize().width - 70, 13, 20, 50},
                                  {{isGroup() ? "查看群信息" : "查看好友信息", nullptr,
                                    [weak] {
                                        if (auto w = weak.lock()) w->lookMessage();
                                    }},
                                   {"删除聊天记录", nullptr, [weak] {
                                        if (auto w = weak.lock()) w->deleteChartrecord();
                                    }}});
}

void ChatWindowViewController::lookMessage() {
    core::Log::line("查看好友信息");
    // Groups open the member list. People open the detail card, and the right button is then
    // deselected.
    if (isGroup()) {
        groupMenberList();
        return;
    }
    showPersonDetail(m_destId);
    m_nextButton->setSelected(false);
}

void ChatWindowViewController::groupMenberList() {
    // With m_isGoback false, viewWillDisappear does not post the keyboard-hide notification while
    // the next screen covers this one.
    m_isGoback = false;
    view()->endEditing(true);
    Screens::shared().groupMembers(navigationController(), m_destId);
}

void ChatWindowViewController::showPersonDetail(const std::string& uid) {
    m_isGoback = false;
    view()->endEditing(true);
    // Its send-message button leads back here instead of opening another conversation.
    Screens::shared().conversationPeerCard(navigationController(), uid);
}

// --- Deleting the history

void ChatWindowViewController::deleteChartrecord() {
    // "取消" is the cancel title and "确定" the single other button.
    auto alert = std::make_shared<ui::AlertView>(
        "删除聊天记录？", isGroup() ? "确定要删除群的聊天记录吗？" : "确定要删除与该好友的所有聊天记录吗？",
        nullptr, "取消", std::vector<std::string>{"确定"});
    alert->setDelegate(self());
    alert->show();
}

// The button is deselected whatever the choice. Any index but 0 deletes.
void ChatWindowViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    m_nextButton->setSelected(false);
    if (buttonIndex != 0) deleteMsgRecord();
}

// The stored rows go first, then the waits, then both in-memory arrays together. Entries in
// PendingChatMessages are left as they are; SendMsgSuc copes with an entry that has no row.
void ChatWindowViewController::deleteMsgRecord() {
    MessageStore::current().deleteConversation(foundation::integerValueOfText(m_destId),
                                               foundation::integerValueOfText(m_destType));
    // The rows are gone: so are their waits.
    m_sendTimeouts.cancelAll();
    m_stored.clear();
    m_frames.clear();
    m_tableView->reloadData();
}

// --- The group's members

void ChatWindowViewController::getgmList() {
    // The group id and the session's ssid form the request. The transfer is kept in m_transfers,
    // so the destructor cancels it.
    const QueryCtgNumRequest request{currentUser()->ssid(), foundation::integerValueOfText(m_destId)};
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<QueryCtgNumRequest>(), request.body()));
    m_transfers.push_back(send(
        request,
        net::weakCompletion(self(), [](ChatWindowViewController& window, const net::HttpResponse& response) {
            if (!response.ok()) {
                core::Log::line(format("Error: %@", response.error));
                return;
            }
            core::Log::line(format("群成员列表 HTTPS Response: %@", response.json));
            const auto answer = QueryCtgNumRequest::read(response.json);
            // An answer that cannot be read counts as -1, which gives the generic failure message.
            const int err = answer ? answer->err : -1;
            if (err != 0) {
                const char* message = err == 1 ? "暂无权限" : err == 2 ? "群不存在" : "获取群列表失败";
                std::make_shared<ui::AlertView>("", message, nullptr, "确定")->show();
                return;
            }
            auto session = currentUser();
            // Replaced with an empty dictionary when it is not one, so the set calls below have a
            // dictionary to fill.
            if (!session->contacts().UidXmInfoDic.isDictionary())
                session->contacts().UidXmInfoDic = Value(foundation::Dictionary{});
            for (const auto& member : answer->members) {
                // Each member's icon key and name are recorded under the uid's text form.
                Util::setIconKey(Value(member.icon), member.uid);
                session->contacts().UidXmInfoDic.set(member.uid.describe(), Value(member.xm));
            }
            // Written to disk only when a path is set. A failed write is logged.
            if (!session->paths().UidXmInfoDicPath.empty() && session->contacts().UidXmInfoDic.isDictionary())
                core::Log::failed(foundation::PropertyList::writeFile(session->paths().UidXmInfoDicPath,
                                                                      session->contacts().UidXmInfoDic));
            // Reloaded so that the rows show the names just learned.
            if (window.tableView()) window.tableView()->reloadData();
        })));
}

} // namespace school
