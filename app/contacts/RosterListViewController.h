#pragma once

#include "common/requests/Request.h"
#include "contacts/RosterEmptyState.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

class ContTableViewCell;

// The load cycle that every roster list shares: the cached list at once, one request per
// opening (with a network and a session id) and one per pull at the list's head, the answer
// stored in the member's cache and the list drawn again from the cache, in sections under
// their index letters, with a picture and a line of text in place of an empty list.
//
// A member gives the hooks: its texts, the cached records (`cachedRecords`), its request and
// the store of a good answer (`sendRequest` through `sendRoster`, or `sendRosterRequest` for a
// member that reads the answer's codes itself), and its rows (`fillCell` or `cellForRecord`,
// `didChooseRecord`); the group page replaces the table's sections with its own. Storing never
// goes through the screen: an answer that comes after the screen closed is still stored, and
// only the redraw is skipped.
//
// Main thread only. The pull's 2.0 s wait and the answers hold the screen weakly.
class RosterListViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr double kPullDelay = 2.0;
    static constexpr double kBarBottom = 64;

    // What a member shows beside its records.
    struct Texts {
        std::string title;
        std::string emptyPicture;
        std::string emptyText;
        std::string waitText = "加载中...";
    };

    // The 27 titles of the letter index.
    static const std::vector<std::string>& indexTitles();

    // --- State, as the roster lists name it
    // The record groups, one per section.
    const std::vector<std::vector<foundation::Value>>& listArray() const { return m_listArray; }
    const std::vector<std::string>& namesArray() const { return m_namesArray; }
    const std::vector<std::string>& indexArray() const { return m_indexArray; }
    const std::vector<std::vector<std::string>>& LetterResultArr() const { return m_letterResultArr; }
    bool isFirstLoad() const { return m_isFirstLoad; }
    const std::shared_ptr<ui::TableView>& listtable() const { return m_listtable; }
    const std::shared_ptr<ui::ImageView>& noMessageView() const { return m_emptyState.imageView(); }
    const std::shared_ptr<ui::Label>& noMessageLable() const { return m_emptyState.label(); }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return m_HUD; }

    void viewDidLoad() override;

    // --- The cycle
    // Reads the cache and redraws; sends the first request of the opening.
    virtual void load();
    // Shows the empty-state view when there is no section, else removes it.
    virtual void reloadTab();
    void waitViewShow();
    void waitViewHide();
    void setupRefresh();
    void headerRefreshing();
    // Sends the member's request (showing the wait indicator over an empty list).
    void request();

    // How the screen follows an answer, once the wait and the pull have ended.
    enum class AfterAnswer {
        Reload,           // the loader runs
        RedrawEmptyState, // the cache stayed: only the empty state is drawn again
        Keep,             // the screen stays as it is
    };

    // --- Table
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    explicit RosterListViewController(Texts texts, std::string nameKey);

    // --- Hooks of the members
    // The records of the member's cache, in the cache's order.
    virtual std::vector<foundation::Value> cachedRecords() = 0;
    // Sends the member's request through sendRoster().
    virtual void sendRequest() = 0;
    // The cell of a record, row `row` of a section of `rows` rows: by default a roster cell,
    // its lines set for the row, filled by fillCell().
    virtual std::shared_ptr<ui::TableViewCell>
    cellForRecord(ui::TableView& tableView, const foundation::Value& record, int row, int rows);
    virtual void fillCell(ContTableViewCell& /*cell*/, const foundation::Value& /*record*/) {}
    virtual double rowHeight() const;
    // Whether the letter index shows also while there is no section.
    virtual bool offersIndexAlways() const { return false; }
    virtual void didChooseRecord(const foundation::Value& record) = 0;
    // Whether choosing a row deselects it with animation.
    virtual bool deselectsAnimated() const { return true; }
    // Whether the list has nothing to show: the wait indicator shows over such a list.
    virtual bool isEmpty() const { return m_indexArray.empty(); }
    // What the wait indicator stands over.
    virtual ui::View& waitHost() { return *view(); }
    virtual bool hasPullToRefresh() const { return true; }
    virtual ui::Color backgroundColor() const { return ui::Color::white(); }
    // The first request of an opening: by default the member's request.
    virtual void openingRequest() { request(); }

    // Makes the list's table (below the bar, as wide and high as the display allows).
    void makeTable();
    // Sends the opening's request once, with a network and a session id.
    void requestOnce();

    // Sends a member's request. When its answer comes, the wait and the pull end, `handle`
    // reads it and the screen follows what `handle` says. `handle` runs also when the screen
    // has closed (`screen` is then null), so that what it stores is stored all the same; it
    // must not hold the screen. A transport failure and an unreadable answer redraw the empty
    // state.
    template <class R, class Handle> void sendRosterRequest(const R& request, Handle handle) {
        core::Log::line(foundation::format("HTTPS Request >>> %@\n%@", urlOf<R>(), request.body()));
        std::weak_ptr<RosterListViewController> weak = sharedAs<RosterListViewController>();
        send(request, [weak, handle = std::move(handle)](const net::HttpResponse& response) {
            auto self = weak.lock();
            if (!response.ok()) {
                core::Log::line(foundation::format("Error: %@", response.error));
                if (self) self->answered(AfterAnswer::RedrawEmptyState);
                return;
            }
            core::Log::line(foundation::format("HTTPS Response: %@", response.json));
            if (self) self->answerCame();
            const auto answer = R::read(response.json);
            const AfterAnswer after = answer ? handle(*answer, self.get()) : AfterAnswer::RedrawEmptyState;
            if (self) self->redraw(after);
        });
    }

    // Sends a request whose answer carries "err" and an optional list (R::Answer::list).
    // "err" 0 with a list runs `store` (which must not hold the screen), then the loader; an
    // answer without a usable list counts as an unknown "err". Any other answer and a
    // transport failure leave the cache as it is.
    template <class R>
    void sendRoster(const R& request, std::function<void(const foundation::Value& list)> store) {
        sendRosterRequest(
            request, [store = std::move(store)](const typename R::Answer& answer, RosterListViewController*) {
                if (answer.err != 0 || !answer.list) return AfterAnswer::RedrawEmptyState;
                store(*answer.list);
                return AfterAnswer::Reload;
            });
    }

    const Texts& texts() const { return m_texts; }
    static bool canLoad();

    void endRefreshing();

private:
    // The wait ends and the pull ends.
    void answerCame();
    void redraw(AfterAnswer after);
    void answered(AfterAnswer after) {
        answerCame();
        redraw(after);
    }

    Texts m_texts;
    std::string m_nameKey;
    std::vector<std::vector<foundation::Value>> m_listArray;
    std::vector<std::string> m_namesArray;
    std::vector<std::string> m_indexArray;
    std::vector<std::vector<std::string>> m_letterResultArr;
    bool m_isFirstLoad = true;
    std::shared_ptr<ui::TableView> m_listtable;
    RosterEmptyState m_emptyState;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
};

} // namespace school
