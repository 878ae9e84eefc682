/*
 * Builds the message settings screen: a grouped table of nine rows, each tied to one settings key
 * through a fixed row-to-index mapping. viewDidLoad creates every switch once, reads its state
 * from the dictionary and binds it to its key number. cellForRowAtIndexPath then moves each switch
 * into the cell that shows its row. switchChanged is the only place that writes: it stores "YES"
 * or "NO" and saves the dictionary to the settings path. A kAllowedNotification observation
 * reloads the table so the first row re-reads the permission.
 */
#include "me/settingsViewController.h"

#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/ViewHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

#include <string>

namespace school {

namespace {

// Titles in key order: index 0 belongs to "s1", index 8 to "s9"; m_names copies them with the same
// indices.
constexpr const char* kTitles[settingsViewController::kSettingCount] = {
    "新消息提醒", "声音", "振动", "学讯通知", "应用通知", "学校通知", "禾岚通知", "好友消息", "群组消息"};

// keyOf(3) gives "s3".
std::string keyOf(int number) {
    return "s" + std::to_string(number);
}

// Grey 15-point text on the screen background, used by the section headers.
std::shared_ptr<ui::Label> hintLabel(const ui::Rect& frame, const std::string& text) {
    auto label = ui::Label::create(frame);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(AccountLook::hintGrey());
    label->setBackgroundColor(AccountLook::background());
    label->setText(text);
    return label;
}

} // namespace

settingsViewController::~settingsViewController() {
    // Removes this controller from the notification center of the current run loop, skipping that
    // when no loop is current during destruction.
    if (auto* loop = core::RunLoop::currentOrNull())
        foundation::NotificationCenter::of(*loop).removeObserver(this);
}

bool settingsViewController::isallowisAllowedNotification() {
    // Any notification type other than None counts as allowed.
    return ui::Application::shared().currentUserNotificationTypes() != ui::UserNotificationType::None;
}

void settingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(AccountLook::background());
    setAutomaticallyAdjustsScrollViewInsets(false);
    setTitle("消息设置");
    std::weak_ptr<settingsViewController> weak = sharedAs<settingsViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), Notifications::kAllowedNotification, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->AllowedNotification();
        });

    const auto& settingDic = Util::getCurrentUserInfo()->settingDic;
    const double width = view()->bounds().width();
    // number runs from 1 to 9, so the switch for key number sits at index number - 1, and its
    // callback passes number back. The fourth switch, for example, writes "s4".
    for (int number = 1; number <= kSettingCount; ++number) {
        m_names.emplace_back(kTitles[number - 1]);
        // Each switch sits 70 points from the right edge of the view's width at load time and
        // keeps that frame in whichever cell holds it.
        auto sw = ui::Switch::create({width - 70, 9, 51, 31});
        sw->setOnTintColor(ui::Color::rgb(0, 167, 241));
        // Only the text "YES" is on: a missing key or any other value shows off.
        const auto& value = settingDic[keyOf(number)];
        sw->setOn(value.isText() && value.text() == "YES");
        sw->addTarget(weak, ui::ControlEvent::ValueChanged, [weak, number](ui::Control& sender) {
            if (auto self = weak.lock()) self->switchChanged(number, static_cast<const ui::Switch&>(sender));
        });
        m_switchers.push_back(sw);
    }
    // The first switch, key "s1", is kept aside; each drawing of row 0 sets it from the system
    // permission.
    m_receiveNewMsg = m_switchers.front();

    const double screenHeight = ui::Screen::main().size().height;
    // The table starts 64 points down and fills the rest of the screen height.
    m_settings = std::make_shared<ui::TableView>(ui::Rect{0, 64, width, screenHeight - 64},
                                                 ui::TableViewStyle::Grouped);
    m_settings->setScrollEnabled(true);
    m_settings->setAllowsSelection(false);
    auto self = sharedAs<settingsViewController>();
    m_settings->setDelegate(self);
    m_settings->setDataSource(self);
    ViewHelpers::cleanClear(*m_settings);
    view()->addSubview(m_settings);
}

void settingsViewController::AllowedNotification() {
    if (m_settings) m_settings->reloadData();
}

void settingsViewController::switchChanged(int number, const ui::Switch& sender) {
    auto user = Util::getCurrentUserInfo();
    user->settingDic.set(keyOf(number), sender.isOn() ? "YES" : "NO");
    // Nothing is reported: the dictionary keeps the value until the next log-in reads the file.
    core::Log::failed(foundation::PropertyList::writeFile(user->paths().settingPath, user->settingDic));
}

int settingsViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 3;
}

// 1 + 2 + 6 = 9 rows, one per setting, matching kSettingCount.
int settingsViewController::numberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 6;
    default:
        return 0;
    }
}

std::optional<double> settingsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return AccountLook::kRowHeight;
}

// These match the header frames built in viewForHeaderInSection: 20, then 60 for the long hint,
// then 35 for the "提醒内容" label.
std::optional<double> settingsViewController::heightForHeaderInSection(ui::TableView&, int section) {
    switch (section) {
    case 0:
        return 20.0;
    case 1:
        return 60.0;
    default:
        return 35.0;
    }
}

std::optional<double> settingsViewController::heightForFooterInSection(ui::TableView&, int) {
    return 0.1;
}

std::shared_ptr<ui::View> settingsViewController::viewForHeaderInSection(ui::TableView&, int section) {
    const double screenWidth = ui::Screen::main().size().width;
    // Every header starts as a plain 20-point strip; sections 1 and 2 enlarge it and add their
    // hint.
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, screenWidth, 20});
    header->setBackgroundColor(AccountLook::background());
    if (section == 1) {
        header->setFrame({0, 0, screenWidth, 60});
        auto hint =
            hintLabel({15, 0, screenWidth - 15, 60}, "如果你要关闭或开启禾岚的新消息通知，请在iPhone的“设置”-"
                                                     "-“通知”的功能中，找到应用程序“禾岚”进行更改。");
        hint->setNumberOfLines(0);
        hint->setLineBreakMode(ui::LineBreakMode::WordWrap);
        header->addSubview(hint);
    } else if (section == 2) {
        header->setFrame({0, 0, screenWidth, 35});
        header->addSubview(hintLabel({15, 0, view()->bounds().width() - 20, 35}, "提醒内容"));
    }
    return header;
}

std::shared_ptr<ui::TableViewCell>
settingsViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // A new cell each time: a switch moves into it from the cell that showed it before.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->textLabel()->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    cell->detailTextLabel()->setFont(ui::Font::systemFont(14));
    int position = 0;
    switch (indexPath.section) {
    // Row 0 has no switch in its cell. The hidden switch takes the permission and s1 passes it on,
    // so "s1" and the file are rewritten on every drawing.
    case 0: {
        cell->textLabel()->setText(m_names[0]);
        const bool allowed = isallowisAllowedNotification();
        cell->detailTextLabel()->setText(allowed ? "已开启" : "未开启");
        m_receiveNewMsg->setOn(allowed);
        s1(*m_receiveNewMsg);
        return cell;
    }
    case 1:
        // Section 1 rows 0 and 1 map to indexes 1 and 2 ("s2", "s3"). Section 2 rows 0 to 5 map to
        // 3 to 8, so its row 5 is index 8, "群组消息", key "s9".
        position = indexPath.row + 1;
        break;
    default:
        position = indexPath.row + 3;
        break;
    }
    // Guards the vector indexes against a row outside the counts above; such a cell stays empty.
    if (position < 0 || position >= kSettingCount) return cell;
    cell->textLabel()->setText(m_names[position]);
    cell->detailTextLabel()->setText("");
    cell->contentView()->addSubview(m_switchers[position]);
    return cell;
}

} // namespace school
