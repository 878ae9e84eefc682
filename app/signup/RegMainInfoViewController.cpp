/*
 * Shows the scanned record for confirmation before sign-up goes on. viewDidLoad chooses the row
 * titles by m_statusType and takes the values from the current user's scanAnswer["data"]. It fills
 * a screen-sized table with them and adds the help line. The footer holds "注册", tagged with
 * m_statusType. regBtnPressed turns tag 4 into the password step, 2 into the phone step and 1 into
 * the relation step; any other tag pushes nothing.
 */
#include "signup/RegMainInfoViewController.h"

#include "common/navigation/Screens.h"
#include "common/session/AppConfig.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "signup/RegMainInfoViewCell.h"
#include "signup/RegSetParentRelationController.h"
#include "signup/RegSetPasswordViewController.h"
#include "signup/RegSetPhoneNumViewController.h"

namespace school {

using foundation::Value;

namespace {

constexpr double kRegInfoHelpFont = 13;
constexpr double kRegInfoBarBottom = 64;

} // namespace

void RegMainInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(AccountLook::background());
    // The gap inside the two-character labels is the ideographic space.
    if (m_statusType == 1 || m_statusType == 4)
        m_dataArray = {"姓　名:", "性　别:", "学　校:", "班　级:", "学籍号:"};
    else if (m_statusType == 2)
        m_dataArray = {"姓　名:", "性　别:", "学　校:", "证件号:"};
    // The values follow the user type the road was started for, not the code's.
    const Value& record = Util::getCurrentUserInfo()->scanAnswer["data"];
    // Name, gender text and school always. Class follows unless utype is 2, then "ryh" is last:
    // utype 2 gives four values, the fourth beside "证件号:".
    m_receiveDataArray = {record["xm"].stringValue(), Util::xbmText(record["xbm"]),
                          record["xxmc"].stringValue()};
    if (Util::getRegData()->regInfo["utype"].integerValue() != 2)
        m_receiveDataArray.push_back(record["bjmc"].stringValue());
    m_receiveDataArray.push_back(record["ryh"].stringValue());

    const ui::Size screen = ui::Screen::main().size();
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width, screen.height});
    // The rows start below the navigation bar, which stands over the table's top.
    m_tableView->setContentInset({kRegInfoBarBottom, 0, 0, 0});
    // The starting offset of −64 shows the first row at the top of the inset instead of scrolled
    // under the bar.
    m_tableView->setContentOffset({0, -kRegInfoBarBottom});
    m_tableView->setDataSource(sharedAs<RegMainInfoViewController>());
    m_tableView->setDelegate(sharedAs<RegMainInfoViewController>());
    view()->addSubview(m_tableView);
    addHelpLine();
}

void RegMainInfoViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

int RegMainInfoViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_dataArray.size());
}

std::shared_ptr<ui::TableViewCell>
RegMainInfoViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A reused cell keeps its labels; a new one is built as wide as the table.
    auto cell = std::dynamic_pointer_cast<RegMainInfoViewCell>(
        tableView.dequeueReusableCellWithIdentifier(RegMainInfoViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<RegMainInfoViewCell>(tableView.bounds().width());
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->titleLabel()->setText(m_dataArray[row]);
    // A record with fewer values than rows shows empty ones.
    cell->contentLabel()->setText(row < m_receiveDataArray.size() ? m_receiveDataArray[row] : "");
    return cell;
}

std::optional<double> RegMainInfoViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath&) {
    return AccountLook::kRowHeight;
}

std::optional<double> RegMainInfoViewController::heightForFooterInSection(ui::TableView&, int) {
    return kFooterHeight;
}

std::shared_ptr<ui::View> RegMainInfoViewController::viewForFooterInSection(ui::TableView& tableView, int) {
    const double width = tableView.bounds().width();
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, kFooterHeight});
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0.5});
    // About 0.832 for each channel, a light grey line over the footer.
    const double grey = 213.0 / 256.0;
    line->setBackgroundColor(ui::Color{grey, grey, grey, 1.0});
    footer->addSubview(line);
    auto button = AccountLook::makeActionButton({10, 20, width - 20, 42}, "注册");
    // The tag carries m_statusType to regBtnPressed, which chooses the next screen by it.
    button->setTag(m_statusType);
    std::weak_ptr<RegMainInfoViewController> weak = sharedAs<RegMainInfoViewController>();
    // The button's own target holds it weakly, so the button does not keep itself alive.
    std::weak_ptr<ui::Button> weakButton = button;
    button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak, weakButton] {
        auto self = weak.lock();
        auto pressed = weakButton.lock();
        if (self && pressed) self->regBtnPressed(*pressed);
    });
    footer->addSubview(button);
    return footer;
}

void RegMainInfoViewController::regBtnPressed(const ui::Button& button) {
    std::shared_ptr<ui::ViewController> next;
    switch (button.tag()) {
    case 4:
        next = std::make_shared<RegSetPasswordViewController>();
        break;
    case 2:
        next = std::make_shared<RegSetPhoneNumViewController>();
        break;
    case 1:
        next = std::make_shared<RegSetParentRelationController>();
        break;
    default:
        // Other tags push nothing.
        return;
    }
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void RegMainInfoViewController::addHelpLine() {
    const ui::Size screen = ui::Screen::main().size();
    const double centreX = screen.width / 2;
    // The help line sits at 95 % of the screen height; the lead label, link and tail are centred
    // 60 left, 17 right and 80 right of the middle.
    const double centreY = screen.height * 0.95;
    auto lead = ui::Label::create({0, 0, 100, 30});
    lead->setFont(ui::Font::systemFont(kRegInfoHelpFont));
    lead->setText("注册遇到问题?请");
    lead->setCenter({centreX - 60, centreY});
    auto link = ui::Button::create(ui::ButtonType::Custom, {0, 0, 60, 30});
    link->setTitle("点击此处");
    link->titleLabel()->setFont(ui::Font::systemFont(kRegInfoHelpFont));
    link->setTitleColor(ui::Color::rgb(30, 170, 241));
    link->setCenter({centreX + 17, centreY});
    std::weak_ptr<RegMainInfoViewController> weak = sharedAs<RegMainInfoViewController>();
    link->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->gotoHelp();
    });
    auto tail = ui::Label::create({0, 0, 70, 30});
    tail->setFont(ui::Font::systemFont(kRegInfoHelpFont));
    tail->setText("获取帮助>");
    tail->setCenter({centreX + 80, centreY});
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{lead, link, tail})
        view()->addSubview(part);
}

void RegMainInfoViewController::gotoHelp() {
    // Pushes the help page from the web server on this screen's stack.
    Screens::shared().webPage(navigationController(), AppConfig::webServer() + "/phone/help/help.html");
}

} // namespace school
