#pragma once

#include "circle/MessageDO.h"
#include "circle/SCircleTableViewCell.h"
#include "circle/TableHeaderView.h"
#include "circle/TimelineText.h"
#include "common/session/Observe.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

class YMTextData;

// One person's posts, newest first, under the feed header with the person's cover, head
// picture and name; each row a day badge (shared by the posts of one day) and the post's text
// or its thumbnails. The rows are rebuilt from the circle data model whenever it announces the
// person's list; the page fetches nothing itself. A row opens the post's detail page, the head
// picture the person. Main thread only.
class PersonInfoViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public TableHeaderViewDelegate,
                                 public SCircleCellDelegate {
public:
    static constexpr const char* kNoDataText = "这个人太懒啦，还没有任何动态";
    static constexpr const char* kLoadedLog = "详情数据加载完成";
    static constexpr double kRefreshDelay = 0.5;

    static std::shared_ptr<PersonInfoViewController> initWithUID(const std::string& uid,
                                                                 const foundation::Value& userType) {
        return std::make_shared<PersonInfoViewController>(uid, userType);
    }
    PersonInfoViewController(std::string uid, foundation::Value userType);
    ~PersonInfoViewController() override;

    const std::string& uid() const { return m_uid; }
    // Kept as the opener gave it; the page does not read it.
    const foundation::Value& userType() const { return m_userType; }
    const std::string& titleNmae() const { return m_titleNmae; }
    void setTitleNmae(std::string name) { m_titleNmae = std::move(name); }
    const std::shared_ptr<graphics::Image>& headImage() const { return m_headImage; }
    void setHeadImage(std::shared_ptr<graphics::Image> image) { m_headImage = std::move(image); }
    const std::string& iconUrl() const { return m_iconUrl; }
    void setIconUrl(std::string key) { m_iconUrl = std::move(key); }
    // Replaced by the cached cover of the person whenever there is one.
    const std::string& coverImgUrl() const { return m_coverImgUrl; }
    void setCoverImgUrl(std::string key) { m_coverImgUrl = std::move(key); }

    const std::vector<MessageDO>& contentArr() const { return m_contentArr; }
    const std::vector<std::shared_ptr<YMTextData>>& myTabelDataArray() const { return m_rows; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_table; }
    const std::shared_ptr<TableHeaderView>& headerView() const { return m_headerView; }
    const std::shared_ptr<ui::Label>& noDataLabel() const { return m_noDataLabel; }
    bool isFirstLoad() const { return m_isFirstLoad; }

    // The badge of a post time on today's date, and whether a row shares the badge above.
    static TimelineText::Badge frdlyDay(const std::string& postTime);
    bool shouldHide(const ui::IndexPath& indexPath) const;
    // A row's height: W × 80 / 320 with pictures, else by the unfolded text height.
    static double rowHeight(const YMTextData& row);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getPersonData();
    void requestFailed();
    void headerRereshing();
    void footerRereshing();

    void clickHeadImg() override;
    void changeBackgroundImage() override {}
    void showBolgDetailWith(const ui::IndexPath& index) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<PersonInfoViewController> self();
    void readCover();
    void loadCover();
    void reloadtab();
    void endRefreshing();
    void hideWait();
    void openPost(std::size_t row);
    void refreshLater(int type, bool needsSession);

    std::string m_uid;
    foundation::Value m_userType;
    std::string m_titleNmae;
    std::shared_ptr<graphics::Image> m_headImage;
    std::string m_iconUrl;
    std::string m_coverImgUrl;

    std::vector<MessageDO> m_contentArr;
    std::vector<std::shared_ptr<YMTextData>> m_rows;
    std::shared_ptr<ui::TableView> m_table;
    std::shared_ptr<TableHeaderView> m_headerView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_noDataLabel;
    std::shared_ptr<ui::ProgressHUD> m_hud;
    bool m_isFirstLoad = false;
    Subscription m_personData;
    Subscription m_failed;
    std::vector<core::TimerHandle> m_timers;
};

} // namespace school
