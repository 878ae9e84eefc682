/*
 * Shows one bound student's details and lets the parent release the binding. viewDidLoad fixes the
 * row titles, builds a non-scrolling three-section table and asks "/GetWantUser" for the student's
 * record. When that record comes, the icon, name, gender, school and class are stored and the
 * table is reloaded. Section 0 lists school, class and name under a header with head image, name
 * and gender icon. Section 1's single row pushes the guardians screen. Section 2 has no rows; its
 * header holds the release button. setStuInfo must come before the view loads, since viewDidLoad
 * already reads "uid" from that record.
 */
#include "contacts/BindingStudentInfoViewController.h"

#include "common/requests/GetWantUserRequest.h"
#include "common/requests/RemovebindRequest.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/Toast.h"
#include "common/widgets/ViewHelpers.h"
#include "contacts/BindingStateViewController.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// The background is shared by the view and by every section header.
const ui::Color kBackground = ui::Color::rgb(239, 239, 244);
// Header height per section index: 95 for the photo header, 15 for the spacer, and 80 for the
// release header, which holds a 15-point gap and a 49-point button.
constexpr double kHeaderHeights[] = {95, 15, 80};

// Draws a 0.5-point grey line across the whole screen width at height y of the given header.
void addLine(ui::View& header, double y) {
    auto line = ui::View::create({0, y, ui::Screen::main().size().width, 0.5});
    line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    header.addSubview(line);
}

} // namespace

void BindingStudentInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    setTitle("学生详情");
    view()->setBackgroundColor(kBackground);
    // Section 0 has three row titles and section 1 has one. The third section has no entry here,
    // which is why numberOfRowsInSection checks section < 2 before indexing.
    m_lists = {{"学校", "班级", "真实姓名"}, {"绑定情况"}};
    initMainView();
    getUserInfo();
}

void BindingStudentInfoViewController::initMainView() {
    // The table starts 64 points down with a fixed height of 370 points and does not scroll.
    m_table = std::make_shared<ui::TableView>(ui::Rect{0, 64, ui::Screen::main().size().width, 370},
                                              ui::TableViewStyle::Plain);
    m_table->setScrollEnabled(false);
    m_table->setDataSource(sharedAs<BindingStudentInfoViewController>());
    m_table->setDelegate(sharedAs<BindingStudentInfoViewController>());
    ViewHelpers::cleanClear(*m_table);
    view()->addSubview(m_table);
}

void BindingStudentInfoViewController::getUserInfo() {
    GetWantUserRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    // The uid comes from the record given by setStuInfo and is sent as an integer.
    request.uid = m_stuInfo["uid"].integerValue();
    std::weak_ptr<BindingStudentInfoViewController> weak = sharedAs<BindingStudentInfoViewController>();
    send(request, [weak](const net::HttpResponse& response) {
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            return;
        }
        core::Log::line(format("HTTPS Response: %@", response.json));
        const auto answer = GetWantUserRequest::read(response.json);
        // The screen is locked only after logging; if it has closed, nothing is stored.
        auto self = weak.lock();
        // On a nonzero code or an unreadable answer the fields stay empty: the detail texts stay
        // blank and the header keeps the default head image.
        if (!self || !answer || answer->err != 0) return;
        const Value& info = answer->data["info"];
        self->m_icon = info["icon"];
        self->m_xm = info["xm"].stringValue();
        self->m_xbm = info["xbm"];
        // School and class are kept as whole records from "xs"; cellForRowAtIndexPath later reads
        // "xxmc" from the school and "bjmc" from the class.
        self->m_school = info["xs"]["xx"];
        self->m_class = info["xs"]["bj"];
        // Reloading rebuilds the header views as well, so the photo header picks up the new icon
        // and gender.
        self->m_table->reloadData();
    });
}

void BindingStudentInfoViewController::releaseBind() {
    const auto user = Util::getCurrentUserInfo();
    // Checked before anything is sent: with no network or no session id an alert shows and no
    // request is made.
    if (user->connection().networkStatus == 0 || user->ssid().empty()) {
        std::make_shared<ui::AlertView>("无法连接到服务器，请稍后再试", "", nullptr, "确定")->show();
        return;
    }
    RemovebindRequest request;
    request.ssid = user->ssid();
    request.uid = m_stuInfo["uid"].integerValue();
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<RemovebindRequest>(), request.body()));
    std::weak_ptr<BindingStudentInfoViewController> weak = sharedAs<BindingStudentInfoViewController>();
    send(request, [weak](const net::HttpResponse& response) {
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            return;
        }
        core::Log::line(format("HTTPS Response: %@", response.json));
        const auto answer = RemovebindRequest::read(response.json);
        auto self = weak.lock();
        // State 5 is dropped without any message. Any other nonzero state shows the toast below,
        // and the screen stays.
        if (!self || !answer || answer->state == 5) return;
        if (answer->state != 0) {
            Toast::makeToastOnKeyWindow("获取绑定学生列表失败");
            return;
        }
        auto& center = foundation::NotificationCenter::defaultCenter();
        // The bound students ask for their list before this screen leaves.
        center.post(Notifications::kReloadBindData);
        center.post(Notifications::kNeedRefreshGroupList);
        // Pops only when the screen sits in a navigation controller. The toast goes to the key
        // window, so it stays visible after the pop.
        if (auto nav = self->navigationController()) nav->popViewController(true);
        Toast::makeToastOnKeyWindow("解除绑定成功");
    });
}

// --- Table

int BindingStudentInfoViewController::numberOfSectionsInTableView(ui::TableView&) {
    // The third section has no rows; it exists only for its header, which carries the release
    // button.
    return 3;
}

int BindingStudentInfoViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // Sections 0 and 1 take their row counts from m_lists; any higher section has none.
    return section < 2 ? static_cast<int>(m_lists[static_cast<std::size_t>(section)].size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
BindingStudentInfoViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                        const ui::IndexPath& indexPath) {
    // All rows share one reuse identifier. Because the detail text is set on every call, a reused
    // cell never keeps an old detail; section 1 always gets an empty one.
    auto cell = tableView.dequeueReusableCellWithIdentifier("reuseIdentifier");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "reuseIdentifier");
        cell->textLabel()->setFont(ui::Font::systemFont(15));
        cell->detailTextLabel()->setFont(ui::Font::systemFont(15));
    }
    cell->textLabel()->setText(
        m_lists[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)]);
    std::string detail;
    if (indexPath.section == 0) {
        // Row 0 shows the school name, row 1 the class name and row 2 the full name. All three
        // stay empty until the person record has come.
        if (indexPath.row == 0) detail = m_school["xxmc"].stringValue();
        if (indexPath.row == 1) detail = m_class["bjmc"].stringValue();
        if (indexPath.row == 2) detail = m_xm;
    }
    cell->detailTextLabel()->setText(detail);
    // Only the guardians row in section 1 gets a disclosure indicator.
    cell->setAccessoryType(indexPath.section == 1 ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                                  : ui::TableViewCellAccessoryType::None);
    return cell;
}

std::optional<double> BindingStudentInfoViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> BindingStudentInfoViewController::heightForHeaderInSection(ui::TableView&,
                                                                                 int section) {
    // The range check keeps the array index valid; a section outside 0 to 2 gets height 0.
    return section >= 0 && section < 3 ? kHeaderHeights[section] : 0;
}

std::shared_ptr<ui::View> BindingStudentInfoViewController::viewForHeaderInSection(ui::TableView&,
                                                                                   int section) {
    // Sections outside 0 to 2 get no header view, matching their zero height.
    if (section < 0 || section > 2) return nullptr;
    const double width = ui::Screen::main().size().width;
    const double height = kHeaderHeights[section];
    auto header = ui::View::create({0, 0, width, height});
    header->setBackgroundColor(kBackground);
    if (section == 0) {
        // A 55-point head image centred on x = 43 and on the header's middle: 43 - 27.5 = 15.5 and
        // 95 / 2 - 27.5 = 20.
        auto head = ui::ImageView::create({43 - 55.0 / 2, height / 2 - 55.0 / 2, 55, 55});
        // A nil icon shows the bundled default at once. Otherwise the icon is handed to
        // loadHeadPicture with the same default name.
        if (m_icon.isNil())
            ContactsImages::showImage(head, graphics::Image::named("ic_head.png"));
        else
            ContactsImages::loadHeadPicture(head, m_icon, "ic_head.png");
        header->addSubview(head);
        auto name = ui::Label::create({80, 28, 80, 20});
        name->setFont(ui::Font::systemFont(15));
        name->setBackgroundColor(ui::Color::clear());
        // The name comes from the record passed in, not from m_xm, so it shows before the person
        // record arrives.
        name->setText(m_stuInfo["xm"].stringValue());
        header->addSubview(name);
        // The gender icon is replaced each time this header is built. Gender 2 gives the woman
        // icon, and any other value, nil included, gives the man icon.
        m_genderIcon = ui::ImageView::create({80, 55, 15, 15});
        m_genderIcon->setImage(graphics::Image::named(m_xbm.integerValue() == 2 ? kWomanIcon : kManIcon));
        header->addSubview(m_genderIcon);
        // The line sits at the header's bottom edge, y = 95.
        addLine(*header, 95);
    } else {
        // Sections 1 and 2 both get lines at 0 and 14.5, enclosing the first 15 points of the
        // header.
        addLine(*header, 0);
        addLine(*header, 14.5);
    }
    if (section == 2) {
        // The button fills the width from y = 15, below the 15-point gap, and is 49 points tall.
        auto release = ui::Button::create(ui::ButtonType::Custom, {0, 15, width, 49});
        release->setBackgroundColor(ui::Color::white());
        release->setTitle("解除绑定");
        release->setTitleColor(ui::Color::red());
        release->titleLabel()->setFont(ui::Font::systemFont(15));
        std::weak_ptr<BindingStudentInfoViewController> weak = sharedAs<BindingStudentInfoViewController>();
        // The weak capture keeps the button's action from holding the controller alive. A tap
        // calls releaseBind at once, without asking for confirmation.
        release->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto self = weak.lock()) self->releaseBind();
        });
        header->addSubview(release);
        // The line at 63.5 (15 + 49 - 0.5) marks the button's bottom edge.
        addLine(*header, 63.5);
    }
    return header;
}

void BindingStudentInfoViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    if (indexPath.section == 1 && indexPath.row == 0) {
        // Passes the uid as it came and m_xm. m_xm is still empty if the person record has not
        // arrived, and the guardians header then reads "的绑定家长".
        auto guardians = BindingStateViewController::initWithStuID(m_stuInfo["uid"], m_xm);
        if (auto nav = navigationController()) nav->pushViewController(guardians, true);
    }
    // Every tapped row is deselected without animation.
    tableView.deselectRowAtIndexPath(indexPath, false);
}

} // namespace school
