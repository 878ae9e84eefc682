#include "contacts/RosterListViewController.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ViewHelpers.h"
#include "contacts/ContTableViewCell.h"
#include "contacts/LetterSections.h"
#include "platform/core/Timer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace school {

using foundation::Value;

RosterListViewController::RosterListViewController(Texts texts, std::string nameKey)
    : m_texts(std::move(texts)), m_nameKey(std::move(nameKey)),
      m_emptyState(m_texts.emptyPicture, m_texts.emptyText) {}

const std::vector<std::string>& RosterListViewController::indexTitles() {
    static const std::vector<std::string> titles{"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                 "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                 "S", "T", "U", "V", "W", "X", "Y", "Z", "#"};
    return titles;
}

bool RosterListViewController::canLoad() {
    const auto user = Util::getCurrentUserInfo();
    return user->connection().networkStatus != 0 && !user->ssid().empty();
}

void RosterListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(m_texts.title);
    view()->setBackgroundColor(backgroundColor());
    makeTable();
    if (hasPullToRefresh()) setupRefresh();
    load();
}

void RosterListViewController::makeTable() {
    const ui::Size screen = ui::Screen::main().size();
    m_listtable = std::make_shared<ui::TableView>(
        ui::Rect{0, kBarBottom, screen.width, screen.height - kBarBottom}, ui::TableViewStyle::Plain);
    m_listtable->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_listtable->setSectionIndexBackgroundColor(ui::Color::clear());
    ViewHelpers::cleanClear(*m_listtable);
    m_listtable->setDataSource(sharedAs<RosterListViewController>());
    m_listtable->setDelegate(sharedAs<RosterListViewController>());
    view()->addSubview(m_listtable);
}

void RosterListViewController::load() {
    // The list lives in the screen's view.
    if (!m_listtable) return;
    waitViewHide();
    std::vector<Value> records = cachedRecords();
    // A name that is missing or no text lists as the empty name; the record says so too, so
    // that it is placed under the name it is listed by.
    Value recordList{foundation::Array{}};
    for (Value& record : records) {
        if (!record.isDictionary()) continue;
        if (!record[m_nameKey].isText()) record.set(m_nameKey, Value(std::string()));
        recordList.append(std::move(record));
    }
    LetterSections sections = LetterSections::of(recordList, m_nameKey);
    m_namesArray = std::move(sections.names);
    m_indexArray = std::move(sections.indexLetters);
    m_letterResultArr = std::move(sections.letterGroups);
    m_listArray = std::move(sections.records);

    if (!m_isFirstLoad || Util::getCurrentUserInfo()->connection().networkStatus == 0) reloadTab();
    m_listtable->reloadData();
    requestOnce();
}

void RosterListViewController::requestOnce() {
    if (!m_isFirstLoad || !canLoad()) return;
    m_isFirstLoad = false;
    openingRequest();
}

void RosterListViewController::request() {
    if (isEmpty()) waitViewShow();
    sendRequest();
}

void RosterListViewController::answerCame() {
    waitViewHide();
    endRefreshing();
}

void RosterListViewController::redraw(AfterAnswer after) {
    switch (after) {
    case AfterAnswer::Reload:
        load();
        break;
    case AfterAnswer::RedrawEmptyState:
        reloadTab();
        break;
    case AfterAnswer::Keep:
        break;
    }
}

void RosterListViewController::reloadTab() {
    if (!m_listtable) return;
    if (m_indexArray.empty())
        m_emptyState.show(*m_listtable);
    else
        m_emptyState.hide();
}

void RosterListViewController::waitViewShow() {
    if (m_HUD) return;
    m_HUD = ui::ProgressHUD::showHUDAddedTo(waitHost(), true);
    m_HUD->setLabelText(m_texts.waitText);
    m_HUD->setColor(ui::Color::black().withAlpha(0.4));
}

void RosterListViewController::waitViewHide() {
    if (!m_HUD) return;
    m_HUD->hide(true);
    m_HUD.reset();
}

void RosterListViewController::setupRefresh() {
    std::weak_ptr<RosterListViewController> weak = sharedAs<RosterListViewController>();
    m_listtable->addHeaderRefresh([weak] {
        if (auto self = weak.lock()) self->headerRefreshing();
    });
}

void RosterListViewController::headerRefreshing() {
    std::weak_ptr<RosterListViewController> weak = sharedAs<RosterListViewController>();
    core::performAfter(shared_from_this(), core::seconds(kPullDelay), [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The answer ends the refresh.
        if (canLoad())
            self->request();
        else
            self->endRefreshing();
    });
}

void RosterListViewController::endRefreshing() {
    if (!m_listtable) return;
    if (auto header = m_listtable->headerRefresh()) header->endRefreshing();
}

// --- Table

int RosterListViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(m_indexArray.size());
}

int RosterListViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= m_listArray.size()) return 0;
    return static_cast<int>(m_listArray[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell>
RosterListViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto& group = m_listArray[static_cast<std::size_t>(indexPath.section)];
    return cellForRecord(tableView, group[static_cast<std::size_t>(indexPath.row)], indexPath.row,
                         static_cast<int>(group.size()));
}

std::shared_ptr<ui::TableViewCell>
RosterListViewController::cellForRecord(ui::TableView& tableView, const Value& record, int row, int rows) {
    auto cell = std::dynamic_pointer_cast<ContTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(ContTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<ContTableViewCell>();
    cell->setLines(row, rows);
    fillCell(*cell, record);
    return cell;
}

double RosterListViewController::rowHeight() const {
    return ContTableViewCell::kRowHeight;
}

std::optional<std::string> RosterListViewController::titleForHeaderInSection(ui::TableView&, int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= m_indexArray.size()) return std::nullopt;
    return m_indexArray[static_cast<std::size_t>(section)];
}

std::vector<std::string> RosterListViewController::sectionIndexTitlesForTableView(ui::TableView&) {
    if (m_indexArray.empty() && !offersIndexAlways()) return {};
    return indexTitles();
}

int RosterListViewController::sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int) {
    const auto& titles = indexTitles();
    auto at = std::find(titles.begin(), titles.end(), title);
    // A title without a section of its own goes to the nearest section before it.
    while (at != titles.end()) {
        const auto section = std::find(m_indexArray.begin(), m_indexArray.end(), *at);
        if (section != m_indexArray.end()) return static_cast<int>(section - m_indexArray.begin());
        if (at == titles.begin()) break;
        --at;
    }
    return 0;
}

std::optional<double> RosterListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath&) {
    return rowHeight();
}

void RosterListViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                       const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, deselectsAnimated());
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= m_listArray.size()) return;
    const auto& group = m_listArray[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= group.size()) return;
    // A copy: what the member opens may reload the list.
    const Value record = group[static_cast<std::size_t>(indexPath.row)];
    didChooseRecord(record);
}

} // namespace school
