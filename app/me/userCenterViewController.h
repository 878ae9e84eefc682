#pragma once

#include "common/session/Notifications.h"
#include "common/widgets/NavigationBarLook.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}

namespace school {

// The signed-in user's own profile: head picture, nickname, full name, gender, and the class
// (students) or the mobile number (everybody else), all from the session record. Rows open
// the field editors and the change of phone number; the head picture row replaces the
// picture with one from the camera or the album (270×270 JPEG of about 200 KB, uploaded to
// the file server, then registered with "/UpdateUser"). The person record is asked for
// once, only for the class name. The table is rebuilt from the session record whenever an
// editor posts "editInfoReloadData".
//
// Request answers keep the screen alive: a head picture whose answer comes after the user
// has left is still stored and announced.
class userCenterViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::ActionSheetDelegate,
                                 public ui::ImagePickerControllerDelegate {
public:
    static constexpr double kHeadSide = 270;
    // A fifth of a mebibyte: the size the head picture's JPEG is brought under.
    static constexpr std::size_t kMaxHeadBytes = 0x33333;
    static constexpr const char* kReloadNotification = Notifications::kEditInfoReloadData;
    static constexpr const char* kCircleNotification = Notifications::kUpdataDatasource;

    ~userCenterViewController() override;

    void viewDidLoad() override;
    // The centre shows the bar in the platform's plain look (no picture, dark title and arrow)
    // and gives the bar back as it found it when it leaves, for the screen under it and for
    // the editors it opens.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadInfoData();
    void loadInfoOfUser();
    // The photo source sheet of the head picture row.
    void addPic();
    void openCamera();
    void openPicLibrary();
    // Scales, compresses and uploads a picked picture; then editTouxiang.
    void uoLoadImage(const std::shared_ptr<graphics::Image>& image);
    void editTouxiang(const std::string& key, const std::shared_ptr<graphics::Image>& image);

    // The JPEG of the head picture: quality 1.0 lowered by 0.1 while the data is above
    // kMaxHeadBytes and the quality above 0.2; the last encoding whatever its size.
    static foundation::Data headJpeg(const graphics::Image& image, std::size_t maxBytes = kMaxHeadBytes);

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void willPresentActionSheet(ui::ActionSheet& actionSheet) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerInfo& info) override;

    const std::vector<std::string>& lists() const { return m_lists; }
    const std::optional<std::string>& classInfo() const { return m_classInfo; }
    const std::shared_ptr<ui::TableView>& infoList() const { return m_infoList; }

private:
    void answeredPersonRecord(const net::HttpResponse& response);
    void answeredUpload(const net::HttpResponse& response, const std::shared_ptr<graphics::Image>& image);
    void answeredProfile(const net::HttpResponse& response, const std::string& key,
                         const std::shared_ptr<graphics::Image>& image);
    void presentPicker(ui::ImagePickerSourceType source);
    static void showError(const std::string& title, const std::string& message);

    std::vector<std::string> m_lists;
    std::optional<std::string> m_classInfo;
    std::shared_ptr<ui::TableView> m_infoList;
    // The bar's look from before the centre showed; none while the centre does not show.
    std::optional<NavigationBarLook> m_barLookBefore;
};

} // namespace school
