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
// the store of a good answer (`sendRequest` through `sendRoster`), and its rows (`fillCell`,
// `didChooseRecord`). Storing never goes through the screen: an answer that comes after the
// screen closed is still stored, and only the redraw is skipped.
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
    void load();
    // Shows the empty-state view when there is no section, else removes it.
    void reloadTab();
    void waitViewShow();
    void waitViewHide();
    void setupRefresh();
    void headerRefreshing();
    // Sends the member's request (showing the wait indicator over an empty list).
    void request();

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

    // Sends a request whose answer carries "err" and an optional list (R::Answer::list).
    // "err" 0 with a list runs `store` (which must not hold the screen), then the loader; an
    // answer without a usable list counts as an unknown "err". Any other answer and a
    // transport failure leave the cache as it is.
    template <class R>
    void sendRoster(const R& request, std::function<void(const foundation::Value& list)> store) {
        core::Log::line(foundation::format("HTTPS Request >>> %@\n%@", urlOf<R>(), request.body()));
        std::weak_ptr<RosterListViewController> weak = sharedAs<RosterListViewController>();
        send(request, [weak, store = std::move(store)](const net::HttpResponse& response) {
            if (!response.ok()) {
                core::Log::line(foundation::format("Error: %@", response.error));
                if (auto self = weak.lock()) self->answered(false);
                return;
            }
            core::Log::line(foundation::format("HTTPS Response: %@", response.json));
            const auto answer = R::read(response.json);
            const bool stored = answer && answer->err == 0 && answer->list;
            if (stored) store(*answer->list);
            if (auto self = weak.lock()) self->answered(stored);
        });
    }

    const Texts& texts() const { return m_texts; }
    static bool canLoad();

private:
    // After the answer (or the failure): the wait ends, the pull ends, then the loader runs
    // (stored) or the empty state is drawn again (not stored).
    void answered(bool stored);
    void endRefreshing();
    void makeTable();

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
