/*
 * Shows the guardians bound to one student. viewDidLoad starts getStuParent only when the network
 * status is nonzero and a session id exists. getStuParent sends the guardian-info request under a
 * progress HUD. Its callback first stores the list in the session's contacts and in RosterNames,
 * then hands the response to answered if the screen still exists. answered hides the HUD, copies
 * each record into four parallel vectors and places the table once through addtable. The table's
 * data source reads those vectors by row, and reloadTab shows the empty state when no uid arrived.
 */
#include "contacts/BindingStateViewController.h"

#include "common/navigation/Screens.h"
#include "common/requests/GetGuardianInfoRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ContactsImages.h"
#include "contacts/ContTableViewCell.h"
#include "contacts/RosterNames.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

namespace school {

using foundation::format;
using foundation::Value;

// sharedAs in getStuParent and addtable takes a shared pointer to this object, so the factory
// hands the controller out already owned by a shared_ptr.
std::shared_ptr<BindingStateViewController> BindingStateViewController::initWithStuID(Value stuID,
                                                                                      std::string stuName) {
    return std::make_shared<BindingStateViewController>(std::move(stuID), std::move(stuName));
}

BindingStateViewController::BindingStateViewController(Value stuID, std::string stuName)
    : m_stuID(std::move(stuID)), m_stuName(std::move(stuName)) {}

std::string BindingStateViewController::headerText() const {
    // With the name "李明" the section header reads "李明的绑定家长".
    return format("%@的绑定家长", m_stuName);
}

void BindingStateViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("学生家长");
    view()->setBackgroundColor(ui::Color::rgb(239, 239, 244));
    const auto user = Util::getCurrentUserInfo();
    // Without a network or a session id nothing is sent, so no HUD is shown and no table is ever
    // added: the screen keeps only its background.
    if (user->connection().networkStatus != 0 && !user->ssid().empty()) getStuParent();
}

void BindingStateViewController::getStuParent() {
    // The HUD covers this view until answered hides it, which answered does on every path it
    // takes.
    m_HUD = ui::ProgressHUD::showHUDAddedTo(*view(), true);
    m_HUD->setLabelText("加载中...");
    m_HUD->setColor(ui::Color::black().withAlpha(0.4));

    GetGuardianInfoRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    // The uid is the integer value of the stored id, so the number 1024 and the text "1024" both
    // send 1024.
    request.uid = m_stuID.integerValue();
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<GetGuardianInfoRequest>(), request.body()));
    // A weak pointer keeps a pending request from holding a closed screen; the session update in
    // the callback still runs after the screen is gone.
    std::weak_ptr<BindingStateViewController> weak = sharedAs<BindingStateViewController>();
    send(request, [weak](const net::HttpResponse& response) {
        if (response.ok()) {
            core::Log::line(format("HTTPS Response: %@", response.json));
            // What the session learns does not wait for the screen.
            const auto answer = GetGuardianInfoRequest::read(response.json);
            // Only a zero error code with a list present updates the session; answered parses the
            // same JSON again for the screen.
            if (answer && answer->err == 0 && answer->list) {
                // This replaces the current user's stuParentList with this student's guardians.
                Util::getCurrentUserInfo()->contacts().stuParentList = *answer->list;
                RosterNames::remember(*answer->list, RosterNames::Maps::FullNames);
                core::Log::line(format("bindingState--%@", *answer->list));
            }
        } else {
            core::Log::line(format("Error: %@", response.error));
        }
        if (auto self = weak.lock()) self->answered(response);
    });
}

void BindingStateViewController::answered(const net::HttpResponse& response) {
    // Hides with animation and drops the pointer, so calling it again does nothing.
    auto hide = [this] {
        if (m_HUD) m_HUD->hide(true);
        m_HUD.reset();
    };
    // On a transport failure the table is still placed; with no uids, reloadTab shows the empty
    // state.
    if (!response.ok()) {
        addtable();
        hide();
        return;
    }
    hide();
    const auto answer = GetGuardianInfoRequest::read(response.json);
    // An answer without a usable list counts as an unknown code.
    const int err = !answer ? -1 : (answer->err == 0 && !answer->list) ? -1 : answer->err;
    if (err == 0) {
        // Each record adds its uid, name, icon and relation at the same index, which keeps the
        // four vectors parallel for cellForRowAtIndexPath.
        for (const Value& record : answer->list->items()) {
            m_uids.push_back(record["uid"]);
            m_names.push_back(record["xm"].stringValue());
            m_icons.push_back(record["icon"]);
            m_relations.push_back(record["relation"].stringValue());
        }
        addtable();
    } else if (err == 5) {
        addtable();
    }
}

void BindingStateViewController::addtable() {
    // The table is built at most once, whichever answer path reaches this first.
    if (m_table) return;
    const ui::Size screen = ui::Screen::main().size();
    // The table starts 64 points from the top and fills the rest of the screen height.
    m_table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64},
                                              ui::TableViewStyle::Plain);
    m_table->setDataSource(sharedAs<BindingStateViewController>());
    m_table->setDelegate(sharedAs<BindingStateViewController>());
    m_table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(m_table);
    // reloadTab decides between rows and the empty state from m_uids.
    reloadTab();
}

void BindingStateViewController::reloadTab() {
    if (!m_table) return;
    // The empty state is placed over the table when no guardian came and removed otherwise.
    if (m_uids.empty())
        m_emptyState.show(*m_table);
    else
        m_emptyState.hide();
}

int BindingStateViewController::numberOfRowsInSection(ui::TableView&, int) {
    // One row per guardian; with no uids the table has no rows.
    return static_cast<int>(m_uids.size());
}

std::shared_ptr<ui::TableViewCell>
BindingStateViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A reusable cell that is not a ContTableViewCell fails the cast, and a fresh cell is made
    // instead.
    auto cell = std::dynamic_pointer_cast<ContTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(ContTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<ContTableViewCell>();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // setLines receives this row's index together with the total row count.
    cell->setLines(indexPath.row, static_cast<int>(m_uids.size()));
    // The guardian's icon value is passed along with "ic_head.png" as the default head image name.
    ContactsImages::loadHeadPicture(cell->iconImage, m_icons[row], "ic_head.png");
    // The relation is the cell's title and the full name its detail.
    cell->titleLab->setText(m_relations[row]);
    cell->detailLab->setText(m_names[row]);
    return cell;
}

std::optional<double> BindingStateViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> BindingStateViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

std::optional<double> BindingStateViewController::heightForFooterInSection(ui::TableView&, int) {
    return 0.1;
}

std::shared_ptr<ui::View> BindingStateViewController::viewForHeaderInSection(ui::TableView&, int) {
    // The header follows the view's width. The label is inset 15 points, and zero line count lets
    // a long student name wrap inside the 28-point header.
    const double width = view()->bounds().width();
    const ui::Color background = ui::Color::rgb(239, 239, 244);
    auto header = ui::View::create({0, 0, width, kHeaderHeight});
    header->setBackgroundColor(background);
    auto label = ui::Label::create({15, 0, width - 15, kHeaderHeight});
    label->setBackgroundColor(background);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb(156, 156, 156));
    label->setNumberOfLines(0);
    label->setText(headerText());
    header->addSubview(label);
    return header;
}

void BindingStateViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The bounds check keeps a stale tap from indexing past the vectors. The card gets the uid as
    // text through describe(), so the uid 1024 becomes "1024".
    if (row < m_uids.size()) {
        Screens::shared().personCard(navigationController(), m_uids[row].describe());
    }
    // Each tapped row is deselected without animation, whether or not a card opened.
    tableView.deselectRowAtIndexPath(indexPath, false);
}

} // namespace school
