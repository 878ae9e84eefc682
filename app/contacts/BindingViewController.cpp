/*
 * Lists the students bound to the signed-in parent, plus a trailing row that starts a binding
 * scan. viewDidLoad observes kReloadBindData, builds a caption and a table that is not yet in the
 * view, loads once and sets up pull-to-refresh. loadBindData sends GetStuInfo. Its callback writes
 * the answer into the session's bindStuArray and roster names before answered places or reloads
 * the table. The rows read bindStuArray straight from the session, so every answer that changes it
 * shows after the next reload. The table's tag records whether the table has been added to the
 * view.
 */
#include "contacts/BindingViewController.h"

#include "common/navigation/ScanViewStyle.h"
#include "common/navigation/Screens.h"
#include "common/requests/GetStuInfoRequest.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/ViewHelpers.h"
#include "contacts/BindingStudentInfoViewController.h"
#include "contacts/RosterNames.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Students and the trailing add row are dequeued under separate identifiers.
constexpr const char* kStudentCell = "reuseIdentifie";
constexpr const char* kAddCell = "reuseIdentifie2";

// A one-button alert with no delegate; nothing follows its dismissal.
void showAlert(std::string title, std::string message) {
    std::make_shared<ui::AlertView>(std::move(title), std::move(message), nullptr, "确定")->show();
}

} // namespace

BindingViewController::~BindingViewController() = default;

void BindingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("绑定学生");
    view()->setBackgroundColor(ui::Color::rgb(239, 239, 244));
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The subscription lasts while m_reloadBindData is held. BindingStudentInfoViewController
    // posts this name after a release, so this list reloads before that screen pops.
    m_reloadBindData = observe(sharedAs<BindingViewController>(), Notifications::kReloadBindData,
                               &BindingViewController::loadBindData);
    initMainView();
    loadBindData();
    setupRefresh();
}

void BindingViewController::initMainView() {
    m_caption = ui::Label::create({15, 70, 100, 28});
    m_caption->setBackgroundColor(ui::Color::clear());
    m_caption->setTextColor(ui::Color::rgb(156, 156, 156));
    m_caption->setFont(ui::Font::systemFont(14));
    m_caption->setText("已绑定学生");
    view()->addSubview(m_caption);

    const ui::Size screen = ui::Screen::main().size();
    m_table = std::make_shared<ui::TableView>(ui::Rect{0, 100, screen.width, screen.height - 100},
                                              ui::TableViewStyle::Plain);
    m_table->setDataSource(sharedAs<BindingViewController>());
    m_table->setDelegate(sharedAs<BindingViewController>());
    m_table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Tag 0 means the table is not yet in the view; placeOrReloadTable switches it to 1.
    m_table->setTag(0);
    ViewHelpers::cleanClear(*m_table);
    // Placed in the view by the first answer.
}

void BindingViewController::setupRefresh() {
    std::weak_ptr<BindingViewController> weak = sharedAs<BindingViewController>();
    // A weak capture, so the refresh handler does not keep the screen alive.
    m_table->addHeaderRefresh([weak] {
        if (auto self = weak.lock()) self->headerRefreshing();
    });
}

void BindingViewController::headerRefreshing() {
    std::weak_ptr<BindingViewController> weak = sharedAs<BindingViewController>();
    // Waits kPullDelay seconds, loads only when the network status is nonzero, and ends the
    // spinner straight away rather than waiting for the answer.
    core::performAfter(shared_from_this(), core::seconds(kPullDelay), [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (Util::getCurrentUserInfo()->connection().networkStatus != 0) self->loadBindData();
        self->endRefreshing();
    });
}

void BindingViewController::endRefreshing() {
    // Does nothing when there is no table or the table has no header refresh.
    if (auto header = m_table ? m_table->headerRefresh() : nullptr) header->endRefreshing();
}

void BindingViewController::loadBindData() {
    // Returns early whenever Util::alertIfNetworkUnreachable returns true; nothing is sent then.
    if (Util::alertIfNetworkUnreachable()) return;
    const auto user = Util::getCurrentUserInfo();
    // Without a session id nothing is sent and answered never runs.
    if (user->ssid().empty()) return;
    GetStuInfoRequest request;
    request.ssid = user->ssid();
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<GetStuInfoRequest>(), request.body()));
    std::weak_ptr<BindingViewController> weak = sharedAs<BindingViewController>();
    send(request, [weak](const net::HttpResponse& response) {
        if (response.ok()) {
            core::Log::line(format("HTTPS Response: %@", response.json));
            // What the session learns does not wait for the screen.
            const auto answer = GetStuInfoRequest::read(response.json);
            if (answer && answer->err == 0) {
                auto user = Util::getCurrentUserInfo();
                // The whole session array is replaced by the answer's list.
                user->identity().bindStuArray = answer->list;
                // A bound student's full name serves as its nickname in the chat tab too.
                RosterNames::remember(answer->list, RosterNames::Maps::FullNamesAsNicknames);
            } else if (answer && answer->err == 5) {
                // No students bound (any more): a released last student must not stay listed.
                Util::getCurrentUserInfo()->identity().bindStuArray = Value(foundation::Array{});
            }
        } else {
            core::Log::line(format("Error: %@", response.error));
        }
        if (auto self = weak.lock()) self->answered(response);
    });
}

void BindingViewController::answered(const net::HttpResponse& response) {
    // On a transport failure the spinner stops and an alert asks for a retry; a table not yet
    // placed stays out of the view.
    if (!response.ok()) {
        endRefreshing();
        showAlert("", "请求失败，请重试");
        return;
    }
    const auto answer = GetStuInfoRequest::read(response.json);
    const int err = answer ? answer->err : -1;
    // On success the table is placed or reloaded; a pull refresh has already been ended by
    // headerRefreshing.
    if (err == 0) {
        placeOrReloadTable();
        return;
    }
    endRefreshing();
    // For code 5 the session array was just emptied, so the table shows only the add row. Any
    // other code brings the failure alert.
    if (err == 5)
        placeOrReloadTable();
    else
        showAlert("", "获取绑定学生列表失败");
}

void BindingViewController::placeOrReloadTable() {
    // The first answer that reaches here adds the table to the view and sets tag 1, so later
    // answers only reload it.
    if (m_table->tag() == 0) {
        view()->addSubview(m_table);
        m_table->setTag(1);
        m_table->reloadData();
    } else {
        m_table->reloadData();
    }
}

// --- Table

int BindingViewController::numberOfRowsInSection(ui::TableView&, int) {
    // One more row than bound students: with 2 students there are 3 rows, and row 2 is the add
    // row.
    return static_cast<int>(Util::getCurrentUserInfo()->identity().bindStuArray.size()) + 1;
}

std::shared_ptr<ui::TableViewCell>
BindingViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto user = Util::getCurrentUserInfo();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Rows below the student count show a student; the row at the count is the add row.
    if (row < user->identity().bindStuArray.size()) {
        auto cell = std::dynamic_pointer_cast<ContactsTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(kStudentCell));
        if (!cell) cell = std::make_shared<ContactsTableViewCell>(kStudentCell);
        const Value& record = user->identity().bindStuArray[row];
        cell->topLine->setHidden(true);
        cell->longBottomLine->setHidden(true);
        cell->shortBottomLine->setHidden(false);
        cell->nameLabel->setText(record["xm"].stringValue());
        // The head image is looked up in chatPersonIconDic under the uid's text; a nil entry falls
        // back to the bundled default image.
        const Value& key = user->contacts().chatPersonIconDic[record["uid"].describe()];
        if (key.isNil())
            ContactsImages::showImage(cell->iconImage, graphics::Image::named("ic_head.png"));
        else
            ContactsImages::loadHeadPicture(cell->iconImage, key, "ic_head.png");
        cell->setSeparatorInset({0, 15, 0, 0});
        return cell;
    }
    // The add row gets a 0.5-point grey line at y = 54.5, added only when the cell is first
    // created, so reuse does not stack lines.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kAddCell);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kAddCell);
        auto line = ui::View::create({0, 54.5, ui::Screen::main().size().width, 0.5});
        line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
        cell->contentView()->addSubview(line);
    }
    cell->textLabel()->setText(kAddRowText);
    cell->textLabel()->setTextColor(ui::Color::rgb(20, 150, 241));
    cell->setSeparatorInset({});
    return cell;
}

std::optional<double> BindingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> BindingViewController::heightForHeaderInSection(ui::TableView&, int) {
    return 0;
}

void BindingViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath) {
    const auto user = Util::getCurrentUserInfo();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A student row pushes that student's detail screen with its session record; the last row
    // starts adding a student.
    if (row < user->identity().bindStuArray.size()) {
        auto detail = std::make_shared<BindingStudentInfoViewController>();
        detail->setStuInfo(user->identity().bindStuArray[row]);
        if (auto nav = navigationController()) nav->pushViewController(detail, true);
    } else {
        addRowTapped();
    }
    tableView.deselectRowAtIndexPath(indexPath, false);
}

void BindingViewController::addRowTapped() {
    // The registration data is marked for a parent binding before the camera check, so it is set
    // even when the camera is refused.
    auto regData = Util::getRegData();
    regData->regInfo.set("id", "parent");
    regData->regInfo.set("utype", 1);
    using Status = media::Camera::AuthorizationStatus;
    const Status status = media::Camera::shared().authorizationStatus();
    // Restricted or Denied ends with an alert; every other status goes on to the scan screen.
    if (status == Status::Restricted || status == Status::Denied) {
        showAlert("无法使用相机", "请在设备的\"设置-隐私-相机\"中允许访问相机。");
        return;
    }
    binDingScanWithType("isBinding");
}

// Opens the scan screen with the given purpose, corner style 2 with the green scan-light image,
// and the aiming hint.
void BindingViewController::binDingScanWithType(const std::string& type) {
    // The scan screen answers the binding purpose itself and never calls back.
    Screens::shared().scan(navigationController(), type,
                           ScanViewStyle::corners(2, "CodeScan.bundle/qrcode_scan_light_green"),
                           "将取景框对准二维码即可自动扫描", [](const std::string&) {});
}

} // namespace school
