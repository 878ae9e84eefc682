/*
 * Rows always come from the NewSubMenu cache through selectData, which fills every category's list
 * and keeps this page's (m_index). loadData asks "/v4/flush" with a cursor chosen by the pull
 * direction (m_isXiaLa), and answered writes what comes into both tables before rebuilding from
 * the cache. selectData also starts the first network load once, so the cache read in viewDidLoad
 * leads straight into it. Opening a row marks it read, updates the tab badge and may delete it.
 */
#include "home/SubPageViewController.h"

#include "common/requests/V4FlushRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/TabBarDots.h"
#include "common/widgets/ViewHelpers.h"
#include "home/FirstPageTableViewCell.h"
#include "home/NoticeActions.h"
#include "home/NoticeTables.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

constexpr double kBarBottom = 64;
constexpr const char* kCellIdentifier = "kcell";

} // namespace

void SubPageViewController::loadView() {
    // The rows start under the opaque navigation bar.
    m_table = std::make_shared<ui::TableView>(ui::Screen::main().bounds(), ui::TableViewStyle::Plain);
    // Inset and offset are both 64, so the first row sits just below the bar; the offset is
    // negative because it scrolls into the inset.
    m_table->setContentInset({kBarBottom, 0, 0, 0});
    m_table->setContentOffset({0, -kBarBottom});
    m_table->setBackgroundColor(ui::Color::white());
    setView(m_table);
}

void SubPageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    core::Log::line(format("%d", m_msgBelonging));
    // The cursors stay "0" until takeCursors finds rows, and m_isFirstLoad lets the selectData
    // below start the first network load.
    m_isXiaLa = true;
    m_isFirstLoad = true;
    m_whereMsgIdNew = "0";
    m_whereMsgIdOld = "0";
    m_table->setDataSource(sharedAs<SubPageViewController>());
    m_table->setDelegate(sharedAs<SubPageViewController>());
    loadDataFromDB();
    setupRefresh();
}

void SubPageViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    ViewHelpers::cleanClear(*m_table);
    // Each appearance re-arms m_canRemove, so an answer that comes before any pull replaces the
    // category's cache; either pull clears it again.
    m_canRemove = true;
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
}

void SubPageViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(true);
}

void SubPageViewController::waitViewShow() {
    if (m_HUD) return;
    m_HUD = ui::ProgressHUD::showHUDAddedTo(*view(), true);
    m_HUD->setLabelText("加载中...");
    m_HUD->setColor(ui::Color::black().withAlpha(0.4));
}

void SubPageViewController::waitViewHide() {
    if (!m_HUD) return;
    m_HUD->hide(true);
    m_HUD.reset();
}

void SubPageViewController::setupRefresh() {
    std::weak_ptr<SubPageViewController> weak = sharedAs<SubPageViewController>();
    // The refresh blocks hold only a weak reference, so the table does not keep its controller
    // alive.
    m_table->addHeaderRefresh([weak] {
        if (auto self = weak.lock()) self->headerRereshing();
    });
    m_table->addFooterRefresh([weak] {
        if (auto self = weak.lock()) self->footerRereshing();
    });
}

bool SubPageViewController::canLoad() const {
    auto user = Util::getCurrentUserInfo();
    // A networkStatus of 0 counts as no network and an empty ssid as no session.
    return user->connection().networkStatus != 0 && !user->ssid().empty();
}

void SubPageViewController::takeCursors() {
    // Without rows the cursors keep their last values, so a pull on a page that never had rows
    // sends "0".
    if (m_menuArr.empty()) return;
    // Rows are ordered newest first, so the front holds the newest id and the back the oldest.
    m_whereMsgIdNew = m_menuArr.front().ID.describe();
    m_whereMsgIdOld = m_menuArr.back().ID.describe();
}

void SubPageViewController::headerRereshing() {
    std::weak_ptr<SubPageViewController> weak = sharedAs<SubPageViewController>();
    // Runs kPullDelay (2.0 s) later; the weak lock drops the work if the page is gone by then.
    core::performAfter(shared_from_this(), core::seconds(kPullDelay), [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->canLoad()) {
            self->m_isXiaLa = true;
            self->m_canRemove = false;
            self->takeCursors();
            self->loadData();
        } else {
            // Without a network or session the head pull only reloads the cache; the foot pull
            // does nothing.
            self->loadDataFromDB();
        }
        // The control does not wait for the answer.
        if (auto header = self->m_table->headerRefresh()) header->endRefreshing();
    });
}

void SubPageViewController::footerRereshing() {
    std::weak_ptr<SubPageViewController> weak = sharedAs<SubPageViewController>();
    core::performAfter(shared_from_this(), core::seconds(kPullDelay), [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->canLoad()) {
            self->m_isXiaLa = false;
            self->m_canRemove = false;
            self->takeCursors();
            self->loadData();
        }
        if (auto footer = self->m_table->footerRefresh()) footer->endRefreshing();
    });
}

void SubPageViewController::loadDataFromDB() {
    selectData();
}

void SubPageViewController::loadData() {
    // The wait view shows only when nothing is on screen; a pull over existing rows shows none.
    if (m_menuArr.empty()) waitViewShow();
    V4FlushRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.msgBelonging = m_msgBelonging;
    request.newer = m_isXiaLa;
    // Newer pages start from the first row's id, older ones from the last row's.
    request.cursor = m_isXiaLa ? m_whereMsgIdNew : m_whereMsgIdOld;
    send(request, net::weakCompletion(sharedAs<SubPageViewController>(),
                                      [](SubPageViewController& self, const net::HttpResponse& response) {
                                          self.answered(response);
                                      }));
}

void SubPageViewController::answered(const net::HttpResponse& response) {
    // A failed request ends both controls and hides the wait view; reloadTab puts the no-data
    // label back only if there are no rows.
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        stopControls();
        waitViewHide();
        reloadTab();
        return;
    }
    core::Log::line(format("HTTPS Response: %@", response.json));
    const auto answer = V4FlushRequest::read(response.json);
    // An unreadable answer or a nonzero err writes nothing and keeps the rows as shown.
    if (!answer || answer->err != 0) {
        waitViewHide();
        if (m_menuArr.empty()) reloadTab();
        return;
    }
    // Only the answer to a load made since the page appeared without a pull (the first load)
    // replaces the category's cache; the pulls' answers add to it.
    NoticeTables::inOneCommit([&] {
        // The delete is skipped for an empty answer, so an empty first page keeps the old cache.
        if (m_canRemove && !answer->notices.empty()) NoticeTables::deleteCategoryCache(m_msgBelonging);
        for (const Value& dict : answer->notices) {
            // A null (or any other non-notice) element carries no notice.
            if (!dict.isDictionary()) continue;
            const NewMenuDO notice = NewMenuDO::initWithDict(dict);
            NoticeTables::insert(NoticeTables::Table::NewMenu, notice);
            NoticeTables::insert(NoticeTables::Table::NewSubMenu, notice);
        }
    });
    // The rows are rebuilt from the cache rather than from the answer.
    selectData();
}

void SubPageViewController::stopControls() {
    if (auto header = m_table->headerRefresh()) header->endRefreshing();
    if (auto footer = m_table->footerRefresh()) footer->endRefreshing();
}

void SubPageViewController::selectData() {
    // One query covers all categories; m_lists.fill splits it and of(m_index) picks this page's
    // list, empty when there is none.
    m_lists.fill(NoticeTables::select("SELECT * FROM NewSubMenu ORDER BY DATE(time) DESC,TIME(time) DESC"));
    const auto* list = m_lists.of(m_index);
    m_menuArr = list ? *list : std::vector<NewMenuDO>{};
    waitViewHide();
    reloadTab();
    m_table->reloadData();
    // Only once: m_isFirstLoad drops before loadData, whose answer calls selectData again.
    if (m_isFirstLoad && canLoad()) {
        m_isFirstLoad = false;
        loadData();
    }
}

void SubPageViewController::reloadTab() {
    // Any earlier label goes first, so at most one is on the table.
    if (m_LabOfNoData) {
        m_LabOfNoData->removeFromSuperview();
        m_LabOfNoData.reset();
    }
    if (!m_menuArr.empty()) return;
    // Scaled from a 320-point width: at 375 points w is about 1.17, giving the label an x of about
    // 95 and a width of about 184.
    const double w = ui::Screen::main().size().width / 320;
    m_LabOfNoData = ui::Label::create({w * 81, 200, w * 157, 34});
    m_LabOfNoData->setFont(ui::Font::systemFont(17));
    m_LabOfNoData->setTextAlignment(ui::TextAlignment::Center);
    m_LabOfNoData->setTextColor(ui::Color::rgb(182, 178, 178, 1));
    m_LabOfNoData->setText(kNoDataText);
    m_table->addSubview(m_LabOfNoData);
}

int SubPageViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_menuArr.size());
}

std::shared_ptr<ui::TableViewCell>
SubPageViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FirstPageTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = std::make_shared<FirstPageTableViewCell>(kCellIdentifier);
    cell->fill(m_menuArr[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

std::optional<double> SubPageViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return FirstPageTableViewCell::kRowHeight;
}

void SubPageViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= m_menuArr.size()) return;
    const NewMenuDO notice = m_menuArr[row];
    // The badge changes only when the mark went from 1 to 0; tab 0 shows it while unReadPullCount
    // is nonzero.
    if (NoticeTables::markRead(notice.ID)) {
        if (auto tabs = tabBarController()) {
            if (Util::getCurrentUserInfo()->unread().unReadPullCount != 0)
                showBadgeOnItemIndex(*tabs->tabBar(), 0);
            else
                hideBadgeOnItemIndex(*tabs->tabBar(), 0);
        }
    }
    // A delete-after-open notice leaves the shown rows and both tables at once, and its local copy
    // is still used for the action below.
    if (notice.deleteAfterOpen.intValue() == 1) {
        m_menuArr.erase(m_menuArr.begin() + static_cast<std::ptrdiff_t>(row));
        NoticeTables::deleteNotice(notice.ID);
    }
    tableView.reloadData();
    if (auto nav = navigationController())
        NoticeActions::perform(notice, *nav, NoticeActions::Page::Category);
    tableView.deselectRowAtIndexPath(indexPath, true);
}

} // namespace school
