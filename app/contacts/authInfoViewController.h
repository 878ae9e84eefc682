#pragma once

#include "contacts/authTableViewCell.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <set>
#include <vector>

namespace ui {
class ImageView;
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

// The friend requests ("新的朋友") the user sent and received, newest first, with the state of
// each; a received pending one can be accepted, which makes the chat tab reload its friends
// ("needRefreshFriendList"). Pull to refresh loads them again after 2.0 s. Main thread only;
// its transfers and its delayed load end with it.
class authInfoViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public authDelegate {
public:
    ~authInfoViewController() override;

    static constexpr double kPullDelay = 2.0;

    // Requests by "time" (compared as texts), newest first; equal times keep their order.
    static std::vector<foundation::Value> sequenceWithArray(std::vector<foundation::Value> requests);

    const std::shared_ptr<ui::TableView>& authTable() const { return m_authTable; }
    const std::vector<foundation::Value>& requests() const { return m_requests; }
    const std::shared_ptr<ui::ImageView>& noMessageView() const { return m_noMessageView; }
    const std::shared_ptr<ui::Label>& noMessageLable() const { return m_noMessageLable; }
    const std::shared_ptr<ui::ProgressHUD>& waitView() const { return m_waitView; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void sendRequestOfLoadData();
    void reloadTab();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;

    void authYesForIndexPath(const ui::IndexPath& indexPath, int authed) override;

private:
    std::shared_ptr<authInfoViewController> self();
    void removeEmptyState();
    void endRefreshing();

    std::shared_ptr<ui::TableView> m_authTable;
    std::vector<foundation::Value> m_requests;
    std::shared_ptr<ui::ProgressHUD> m_waitView;
    std::shared_ptr<ui::ImageView> m_noMessageView;
    std::shared_ptr<ui::Label> m_noMessageLable;
    std::vector<net::HttpTask> m_transfers;
    // The users whose request is being answered: a second tap on "同意" sends nothing more.
    std::set<std::int64_t> m_answering;
};

} // namespace school
