#pragma once

#include "contacts/RosterListViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace school {

// "群资料": a chat group's picture, name and type badges, then its members. The roster cycle
// without letter groups: the cached group and members at once (read when the page is made),
// then, once per opening, the group's record and after it the members; a pull asks for the
// members only. GPInfo keeps the record and the member list of each group; storing the record
// keeps the cached members, so a member request that fails leaves the group with the members
// it had. Errors of the member request are told in an alert.
class gmlistViewController : public RosterListViewController {
public:
    static constexpr const char* kGroupCellIdentifier = "reuseIdentifie2";
    static constexpr const char* kMemberCellIdentifier = "reuseIdentifie";
    static constexpr double kGroupRowHeight = 65;
    static constexpr double kMemberRowHeight = 55;
    enum Section { kGroupSection = 0, kMemberSection = 1 };

    // The group's id, text or number as a text.
    static std::shared_ptr<gmlistViewController> initWithGPID(const std::string& gpid);
    explicit gmlistViewController(std::string gpid);

    const std::string& gpid() const { return m_gpid; }
    // The member records (the page has no letter groups).
    const std::vector<foundation::Value>& listArray() const { return m_listArray; }
    const foundation::Value& groupIcon() const { return m_groupIcon; }
    const foundation::Value& groupName() const { return m_groupName; }
    const foundation::Value& groupType() const { return m_groupType; }

    void viewDidLoad() override;
    // Reads the group's cached row (when there is one) and redraws; sends the opening's request.
    void selectGPData(const foundation::Value& id);
    void getGroupInfo();
    void getgmList();
    // Stores the group record, keeping the members cached with it.
    static void insertGPInfo(const foundation::Value& id, const foundation::Value& gpInfo);
    // Stores the member list of a group that has a cached row.
    static void insertGPMlist(const foundation::Value& list, const foundation::Value& gpid);
    void showInfo(const ui::IndexPath& indexPath);

    void load() override { selectGPData(foundation::Value(m_gpid)); }
    // The page has no empty state.
    void reloadTab() override {}

    // --- Table
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    std::vector<foundation::Value> cachedRecords() override { return m_listArray; }
    // The pull's request: the members.
    void sendRequest() override;
    void openingRequest() override { getGroupInfo(); }
    bool isEmpty() const override { return m_listArray.empty(); }
    void didChooseRecord(const foundation::Value& /*record*/) override {}

private:
    std::shared_ptr<ui::TableViewCell> groupCell(ui::TableView& tableView);
    std::shared_ptr<ui::TableViewCell> memberCell(ui::TableView& tableView, int row);
    static std::string memberError(int err);

    std::string m_gpid;
    std::vector<foundation::Value> m_listArray;
    foundation::Value m_groupIcon;
    foundation::Value m_groupName;
    foundation::Value m_groupType;
};

} // namespace school
