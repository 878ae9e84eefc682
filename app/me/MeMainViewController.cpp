/*
 * Builds the "me" tab: a five-section table with a profile header, the function rows and a log-out
 * row, and opens each row's screen on selection. The function rows come from three parallel lists
 * filled once in viewDidLoad, with the binding row only for parents; listPosition turns a section
 * and row into an index into them. Selection disables the table until viewWillAppear enables it
 * again. The log-out row asks for confirmation before posting the log-out notification. After the
 * view appears, a bottom content inset is computed that keeps the last row above the tab bar.
 */
#include "me/MeMainViewController.h"

#include "common/navigation/Screens.h"
#include "common/session/AppConfig.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/KRTabBarController.h"
#include "common/widgets/KRTabBarItem.h"
#include "common/widgets/Toast.h"
#include "common/widgets/UserTypeView.h"
#include "common/widgets/ViewHelpers.h"
#include "me/aboutViewController.h"
#include "me/changePswViewController.h"
#include "me/settingsViewController.h"
#include "me/userCenterViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace school {

namespace {

// Sections of the list: the profile header, the account rows, help and about, the
// message settings, and the log-out row.
enum Section { kProfile = 0, kAccount = 1, kHelp = 2, kSettings = 3, kLogOut = 4, kSectionCount = 5 };

double screenWidth() {
    return ui::Screen::main().size().width;
}

} // namespace

bool MeMainViewController::isParent() {
    // A parent is any user type with its lowest bit set: utype 3 counts, utype 2 does not.
    return (Util::getCurrentUserInfo()->identity().utype.intValue() & 1) != 0;
}

void MeMainViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    const ui::Rect bounds = view()->bounds();
    m_funcList = std::make_shared<ui::TableView>(ui::Rect{0, 64, bounds.width(), bounds.height() - 68 - 44},
                                                 ui::TableViewStyle::Plain);
    m_funcList->setBackgroundColor(AccountLook::background());
    auto self = sharedAs<MeMainViewController>();
    m_funcList->setDelegate(self);
    m_funcList->setDataSource(self);
    ViewHelpers::cleanClear(*m_funcList);
    view()->addSubview(m_funcList);

    struct Line {
        Row row;
        const char* title;
        const char* icon;
    };
    // This order fixes the flat list. A parent gets personal centre, password, binding, help,
    // about and settings at 0 to 5; other users have no binding row and use 0 to 4.
    std::vector<Line> lines = {{Row::PersonalCentre, "个人中心", "ic_me_personage.png"},
                               {Row::Password, "修改密码", "ic_me_password.png"}};
    if (isParent()) lines.push_back({Row::Binding, "绑定学生", "ic_me_binding.png"});
    lines.insert(lines.end(), {{Row::Help, "使用帮助", "ic_me_help.png"},
                               {Row::About, "关于禾岚", "ic_me_about.png"},
                               {Row::Settings, "消息设置", "ic_me_set.png"}});
    // The three lists are filled side by side, so one position reads a row kind, a title and an
    // icon that belong together.
    for (const Line& line : lines) {
        m_rows.push_back(line.row);
        m_funcNames.emplace_back(line.title);
        m_funcPics.push_back(graphics::Image::named(line.icon));
    }

    // The labels are made once and placed into each newly built header or log-out cell.
    m_nicknameLab = ui::Label::create();
    m_nicknameLab->setFont(ui::Font::systemFont(16));
    m_nicknameLab->setTextColor(ui::Color::black());
    m_nicknameLab->setNumberOfLines(1);
    m_nicknameLab->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    m_nameLab = ui::Label::create();
    m_nameLab->setFont(ui::Font::systemFont(13));
    m_nameLab->setTextColor(ui::Color::gray());
    m_logoutLab = ui::Label::create();
    m_logoutLab->setText("退出登录");
    m_logoutLab->setTextColor(ui::Color::red());
    m_logoutLab->setTextAlignment(ui::TextAlignment::Center);
}

void MeMainViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The header shows what the personal centre may have changed meanwhile.
    m_funcList->reloadData();
    // Enables the list again after a selection disabled it before pushing a screen.
    m_funcList->setUserInteractionEnabled(true);
}

void MeMainViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Runs after appearing because the window positions it reads exist only once the view is in a
    // window.
    keepLastRowClearOfTheTabBar();
}

// The table ends a few points below the tab bar's top, and the raised centre tab's picture
// stands higher still: on a short screen it would cover "退出登录" even when the table is
// scrolled to its end. The bottom inset lets the last row scroll clear of both.
void MeMainViewController::keepLastRowClearOfTheTabBar() {
    auto tabs = std::dynamic_pointer_cast<KRTabBarController>(tabBarController());
    if (!tabs || !tabs->krTabBar() || !view()->window()) return;
    const auto& bar = tabs->krTabBar();
    bar->layoutIfNeeded();
    // Takes the smallest window y, the highest point, among the bar's top and each item's picture.
    double coveredFrom = bar->convertPoint({0, 0}, nullptr).y;
    for (const auto& item : bar->tabBarItems()) {
        item->layoutIfNeeded();
        coveredFrom = std::min(coveredFrom, item->imageView()->convertPoint({0, 0}, nullptr).y);
    }
    const double tableBottom = view()->convertRect(m_funcList->frame(), nullptr).maxY();
    ui::EdgeInsets inset = m_funcList->contentInset();
    // Example: a table bottom at 620 and a raised picture top at 600 give a 20-point inset; a bar
    // that starts below the table's bottom gives 0.
    inset.bottom = std::max(0.0, tableBottom - coveredFrom);
    m_funcList->setContentInset(inset);
}

int MeMainViewController::numberOfSectionsInTableView(ui::TableView&) {
    return kSectionCount;
}

int MeMainViewController::numberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
    case kProfile:
        return 1;
    case kAccount:
        return isParent() ? 3 : 2;
    case kHelp:
        return 2;
    case kSettings:
    case kLogOut:
        return 1;
    default:
        return 0;
    }
}

// Help rows follow the account rows, and settings follows help. For a parent, help row 1 is
// position 3 + 1 = 4 and settings is 5; for others these are 3 and 4. The profile and log-out
// sections give -1.
int MeMainViewController::listPosition(const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
    case kAccount:
        return indexPath.row;
    case kHelp:
        return indexPath.row + (isParent() ? 3 : 2);
    case kSettings:
        return indexPath.row + (isParent() ? 5 : 4);
    default:
        return -1;
    }
}

std::optional<double> MeMainViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                    const ui::IndexPath& indexPath) {
    return indexPath.section == kProfile ? kHeaderRowHeight : AccountLook::kRowHeight;
}

std::optional<double> MeMainViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kSectionHeaderHeight;
}

std::optional<double> MeMainViewController::heightForFooterInSection(ui::TableView&, int section) {
    // Only the log-out section gets a 1-point footer; the others return no height.
    if (section == kLogOut) return 1.0;
    return std::nullopt;
}

std::shared_ptr<ui::View> MeMainViewController::viewForHeaderInSection(ui::TableView&, int) {
    // Each header is a plain strip in the list's background colour, so the sections are set apart
    // by a gap.
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, screenWidth(), kSectionHeaderHeight});
    header->setBackgroundColor(AccountLook::background());
    return header;
}

void MeMainViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
    // Separators run the full width.
    cell.setSeparatorInset({});
}

std::shared_ptr<ui::TableViewCell>
MeMainViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // A new cell is built for each row. Subviews are removed from a copy of the content view's
    // list, because removing them changes that list.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(cell->contentView()->subviews()))
        sub->removeFromSuperview();
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    switch (indexPath.section) {
    case kProfile:
        configureProfile(*cell);
        break;
    case kLogOut:
        configureLogOut(*cell);
        break;
    default:
        configureFunction(*cell, indexPath);
        break;
    }
    return cell;
}

void MeMainViewController::addEdgeLines(ui::TableViewCell& cell, const ui::IndexPath& indexPath,
                                        double rowHeight) {
    auto& content = *cell.contentView();
    // A first row gets a top line and a section's last row gets a bottom line, so a one-row
    // section gets both.
    if (indexPath.row == 0) AccountLook::addHairline(content, 0, screenWidth());
    if (indexPath.row == numberOfRowsInSection(*m_funcList, indexPath.section) - 1)
        AccountLook::addHairline(content, rowHeight - 0.5, screenWidth());
}

void MeMainViewController::configureFunction(ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    const int position = listPosition(indexPath);
    // The lists keep the user type of the view's loading: a row beyond them shows nothing.
    if (position >= 0 && position < static_cast<int>(m_funcNames.size())) {
        // Parents' help and settings icons are drawn at 20 points; all other icons are 22.
        const bool small = isParent() && (indexPath.section == kHelp || indexPath.section == kSettings);
        const double side = small ? 20 : 22;
        ViewHelpers::cellImage(cell, m_funcPics[position], {side, side});
        cell.textLabel()->setText(m_funcNames[position]);
    }
    addEdgeLines(cell, indexPath, AccountLook::kRowHeight);
}

void MeMainViewController::configureProfile(ui::TableViewCell& cell) {
    auto user = Util::getCurrentUserInfo();
    cell.setAccessoryType(ui::TableViewCellAccessoryType::None);
    addEdgeLines(cell, {kProfile, 0}, kHeaderRowHeight);

    auto own = user->iconImageView()->image();
    // The user's own head picture is used when the session holds one; otherwise the default is
    // shown.
    ViewHelpers::cellImage(cell, own ? own : graphics::Image::named("ic_head"), {kHeadSize, kHeadSize});
    cell.imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);

    const double top = (kHeaderRowHeight - kHeadSize) / 2;
    m_nicknameLab->setText(user->identity().nickname);
    // The nickname may take the width left after the head, its margins and 30 points, and half the
    // head's height; the label's frame is clamped to that.
    const ui::Size limit{screenWidth() - (kHeadSize + 15 + 10) - 30, kHeadSize / 2};
    const ui::Size fits = m_nicknameLab->sizeThatFits(limit);
    m_nicknameLab->setFrame(
        {kHeadSize + 25, top, std::min(fits.width, limit.width), std::min(fits.height, limit.height)});
    cell.contentView()->addSubview(m_nicknameLab);

    m_nameLab->setText(user->identity().xm);
    m_nameLab->setFrame(
        {kHeadSize + 25, m_nicknameLab->frame().maxY() + 5, screenWidth() - (kHeadSize + 25), kHeadSize / 2});
    cell.contentView()->addSubview(m_nameLab);

    // The badges' x comes from the nickname label's fitted width, so a longer nickname pushes them
    // right.
    auto badges = UserTypeView::userTypeView()->initViewWithOriginX(
        m_nicknameLab->frame().width() + kHeadSize + 10, top + 2, {15, 15}, user->identity().utype, false,
        true);
    cell.contentView()->addSubview(badges);
}

void MeMainViewController::configureLogOut(ui::TableViewCell& cell) {
    cell.setAccessoryType(ui::TableViewCellAccessoryType::None);
    addEdgeLines(cell, {kLogOut, 0}, AccountLook::kRowHeight);
    // The log-out label spans the whole row, so its centred text sits mid-screen.
    m_logoutLab->setFrame({0, 0, view()->bounds().width(), AccountLook::kRowHeight});
    cell.contentView()->addSubview(m_logoutLab);
}

void MeMainViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The section headers scroll away with the rows instead of sticking to the top.
    const double y = scrollView.contentOffset().y;
    // A pull past the top keeps the current inset.
    if (y < 0) return;
    ui::EdgeInsets inset = scrollView.contentInset();
    // The top inset follows the offset up to kTopInsetLimit: an offset of 5 gives -5, and any
    // offset beyond the limit gives minus the limit.
    inset.top = y <= kTopInsetLimit ? -y : -kTopInsetLimit;
    scrollView.setContentInset(inset);
}

void MeMainViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section == kProfile) return;
    if (indexPath.section == kLogOut) {
        // The log-out cell and the whole table stay disabled while the confirmation is up; the
        // stored index lets the alert callback enable that cell again.
        if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) cell->setUserInteractionEnabled(false);
        m_tuiChuindex = indexPath;
        tableView.setUserInteractionEnabled(false);
        showLogOutConfirmation();
        return;
    }
    const int position = listPosition(indexPath);
    // A position outside the lists selects nothing; this can happen when the user type has changed
    // since loading.
    if (position < 0 || position >= static_cast<int>(m_rows.size())) return;
    const Row row = m_rows[position];
    // Binding needs the network; without it a toast shows and the table stays enabled.
    if (row == Row::Binding && Util::getCurrentUserInfo()->connection().networkStatus == 0) {
        Toast::makeToastOnKeyWindow("无法连接到服务器", 1.0, "center");
        return;
    }
    // The table is disabled before opening so a second tap cannot push a second screen;
    // viewWillAppear enables it again.
    tableView.setUserInteractionEnabled(false);
    open(row);
}

void MeMainViewController::open(Row row) {
    auto nav = navigationController();
    std::shared_ptr<ui::ViewController> screen;
    switch (row) {
    case Row::PersonalCentre:
        screen = std::make_shared<userCenterViewController>();
        break;
    case Row::Password:
        screen = std::make_shared<changePswViewController>();
        break;
    case Row::Binding:
        // The shared Screens helper opens binding and help, and these cases return before the push
        // below.
        Screens::shared().binding(nav);
        return;
    case Row::Help:
        Screens::shared().webPage(nav, AppConfig::webServer() + "/phone/help/help.html");
        return;
    case Row::About:
        screen = std::make_shared<aboutViewController>();
        break;
    case Row::Settings:
        screen = std::make_shared<settingsViewController>();
        break;
    }
    if (!screen || !nav) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

void MeMainViewController::showLogOutConfirmation() {
    auto alert =
        std::make_shared<ui::AlertView>("退出登录", "", nullptr, "取消", std::vector<std::string>{"确定"});
    alert->setDelegate(sharedAs<MeMainViewController>());
    alert->show();
}

void MeMainViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    if (buttonIndex == 1) {
        // As in the forced log-out, isLogining is cleared just before the post.
        Util::getCurrentUserInfo()->connection().isLogining = false;
        foundation::NotificationCenter::defaultCenter().post(Notifications::kLogOut);
    }
    // Whichever button was tapped, the log-out cell and the table are enabled again.
    if (m_tuiChuindex) {
        if (auto cell = m_funcList->cellForRowAtIndexPath(*m_tuiChuindex))
            cell->setUserInteractionEnabled(true);
        m_tuiChuindex.reset();
    }
    m_funcList->setUserInteractionEnabled(true);
}

} // namespace school
