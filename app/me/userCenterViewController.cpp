/*
 * Runs the personal center: a fixed table of the head picture and four profile rows read from the
 * session. Each row opens its editor when the user's type bits allow it. On load it requests the
 * person record to fill the class row, and it reloads whenever kReloadNotification arrives. A tap
 * on the head row leads through an action sheet to a camera or library picker; the chosen picture
 * is scaled, compressed and uploaded, and the returned key is saved into the profile. Only after
 * both requests succeed are the session, the icon cache and listeners updated. While visible it
 * applies a plain navigation bar look and restores the earlier one on leaving.
 */
#include "me/userCenterViewController.h"

#include "common/requests/GetWantUserRequest.h"
#include "common/requests/UpdateUserRequest.h"
#include "common/requests/UploadRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/CircleCache.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/TextHelpers.h"
#include "common/widgets/Toast.h"
#include "common/widgets/ViewHelpers.h"
#include "me/EditGenderViewController.h"
#include "me/EditNickViewControlle.h"
#include "me/EditXmViewController.h"
#include "me/editsjhmViewController.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// The head row is 65 points tall, and its picture is a 45-point square inset 10 from the top.
constexpr double kUserCenterHeadRowHeight = 65;
constexpr double kUserCenterHeaderHeight = 20;
constexpr double kUserCenterHeadViewSide = 45;

// The session identity's utype read as a bit set; userCenterHasBit tests one bit of it. With utype
// 5, bits 1 and 4 are set and bit 2 is not.
int userCenterTypeBits() {
    return static_cast<int>(Util::getCurrentUserInfo()->identity().utype.intValue());
}
bool userCenterHasBit(int bit) {
    return (userCenterTypeBits() & bit) != 0;
}
// An empty profile field shows as "未设置".
std::string userCenterOrUnset(const std::string& value) {
    return value.empty() ? std::string("未设置") : value;
}

} // namespace

userCenterViewController::~userCenterViewController() {
    // Removes every observation of this controller from the default center, including the reload
    // one added in viewDidLoad.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void userCenterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("个人中心");
    std::weak_ptr<userCenterViewController> weak = sharedAs<userCenterViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(shared_from_this(), kReloadNotification,
                                                                [weak](const foundation::Notification&) {
                                                                    if (auto self = weak.lock())
                                                                        self->loadInfoData();
                                                                });
    view()->setBackgroundColor(AccountLook::background());
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The fifth title is the class row when bit 4 is set and the phone row otherwise;
    // cellForRowAtIndexPath makes the same choice for the last row's detail.
    m_lists = {"头像", "昵称", "真实姓名", "性别", userCenterHasBit(4) ? "所在班级" : "手机号码"};

    m_infoList = std::make_shared<ui::TableView>(ui::Rect{0, 64, view()->bounds().width(), 316},
                                                 ui::TableViewStyle::Plain);
    m_infoList->setBackgroundColor(AccountLook::background());
    m_infoList->setScrollEnabled(false);
    auto self = sharedAs<userCenterViewController>();
    m_infoList->setDataSource(self);
    m_infoList->setDelegate(self);
    ViewHelpers::cleanClear(*m_infoList);
    view()->addSubview(m_infoList);

    auto user = Util::getCurrentUserInfo();
    // The record is requested only with a nonzero network status and a session id; otherwise the
    // class row keeps showing "无".
    if (user->connection().networkStatus != 0 && !user->ssid().empty()) loadInfoOfUser();
}

void userCenterViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        auto& bar = *nav->navigationBar();
        // The bar's look is saved only when none is held, so a second viewWillAppear before a
        // disappearance cannot overwrite the saved look with the plain one.
        if (!m_barLookBefore) m_barLookBefore = NavigationBarLook::of(bar);
        NavigationBarLook::plain().applyTo(bar);
    }
    ui::Application::shared().setStatusBarHidden(false);
}

void userCenterViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    auto nav = navigationController();
    if (nav && m_barLookBefore) m_barLookBefore->applyTo(*nav->navigationBar());
    // Cleared after restoring, so the next appearance saves the bar's look afresh.
    m_barLookBefore.reset();
}

void userCenterViewController::loadInfoData() {
    if (m_infoList) m_infoList->reloadData();
}

// --- The person record, for the class name

void userCenterViewController::loadInfoOfUser() {
    auto user = Util::getCurrentUserInfo();
    // The uid goes through Value to become the integer the request takes.
    GetWantUserRequest request{user->ssid(), Value(user->identity().uid).integerValue()};
    core::Log::line(format("个人中心 Request >>> %@\n%@", urlOf<GetWantUserRequest>(), request.body()));
    auto self = sharedAs<userCenterViewController>();
    // The completion holds a strong reference, so the controller lives until the record's answer
    // is handled.
    send(request, [self](const net::HttpResponse& response) { self->answeredPersonRecord(response); });
}

void userCenterViewController::answeredPersonRecord(const net::HttpResponse& response) {
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return;
    }
    core::Log::line(format("个人中心 Response <<< %@", response.json));
    const Value& json = response.json;
    // An "err" that is neither a number nor text ends the handling with nothing shown.
    if (!json["err"].isNumber() && !json["err"].isText()) return;
    switch (json["err"].intValue()) {
    case 0: {
        const Value& info = json["data"]["info"];
        // Example: utype 5 has a bit of 3 set and gets "无"; utype 4 has neither and takes the
        // class name from data.info.xs.bj.bjmc.
        if (info["utype"].intValue() & 3)
            m_classInfo = "无";
        else
            m_classInfo = info["xs"]["bj"]["bjmc"].stringValue();
        // Reloaded so the class row shows the new value.
        loadInfoData();
        return;
    }
    case 1:
        return showError("用户不存在", "");
    case 2:
        return showError("无权限", "");
    case 3:
        return showError("无此身份", "");
    // Any other code is ignored.
    default:
        return;
    }
}

void userCenterViewController::showError(const std::string& title, const std::string& message) {
    std::make_shared<ui::AlertView>(title, message, nullptr, "确定")->show();
}

// --- The table

int userCenterViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 3;
}

int userCenterViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // Section 2 has no rows; only its header strip shows.
    return section == 0 ? 1 : section == 1 ? 4 : 0;
}

std::optional<double> userCenterViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath& indexPath) {
    return indexPath.section == 0 ? kUserCenterHeadRowHeight : AccountLook::kRowHeight;
}

std::optional<double> userCenterViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kUserCenterHeaderHeight;
}

std::shared_ptr<ui::View> userCenterViewController::viewForHeaderInSection(ui::TableView&, int) {
    auto header =
        std::make_shared<ui::View>(ui::Rect{0, 0, view()->bounds().width(), kUserCenterHeaderHeight});
    header->setBackgroundColor(AccountLook::background());
    return header;
}

std::shared_ptr<ui::TableViewCell>
userCenterViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The subview list is copied before the loop, since removeFromSuperview changes it; only image
    // views are removed.
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(cell->contentView()->subviews()))
        if (std::dynamic_pointer_cast<ui::ImageView>(sub)) sub->removeFromSuperview();
    cell->textLabel()->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    cell->detailTextLabel()->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    const double width = view()->bounds().width();
    auto& content = *cell->contentView();
    auto user = Util::getCurrentUserInfo();
    const bool parent = userCenterHasBit(1);
    bool arrow = true;
    std::string detail;
    if (indexPath.section == 0) {
        cell->textLabel()->setText(m_lists[0]);
        auto head = std::make_shared<ui::ImageView>(
            ui::Rect{width - 84, 10, kUserCenterHeadViewSide, kUserCenterHeadViewSide});
        auto own = user->iconImageView()->image();
        // The session's own picture when it has one, the bundled "ic_head" otherwise.
        head->setImage(own ? own : graphics::Image::named("ic_head"));
        head->setContentMode(ui::ContentMode::ScaleAspectFill);
        head->setClipsToBounds(true);
        content.addSubview(head);
        // Hairlines along the top and bottom edges of the 65-point row.
        AccountLook::addHairline(content, 0, width);
        AccountLook::addHairline(content, kUserCenterHeadRowHeight - 0.5, width);
    } else {
        // Section 1 row r takes title r + 1: row 0 is "昵称", and row 3 is the class or phone title.
        cell->textLabel()->setText(m_lists[static_cast<std::size_t>(indexPath.row) + 1]);
        switch (indexPath.row) {
        case 0:
            detail = userCenterOrUnset(user->identity().nickname);
            AccountLook::addHairline(content, 0, width);
            break;
        case 1:
            detail = userCenterOrUnset(user->identity().xm);
            // The real name and gender rows show an arrow only with bit 1, the same bit
            // didSelectRowAtIndexPath requires before opening their editors.
            arrow = parent;
            break;
        case 2:
            // The stored gender code is text; it becomes a number before Util::xbmText produces
            // the shown text.
            detail = user->identity().xbm.empty()
                         ? std::string("未设置")
                         : Util::xbmText(Value(numberWithString(user->identity().xbm)));
            arrow = parent;
            break;
        default:
            if (userCenterHasBit(4)) {
                // Until the person record answers, the class row reads "无".
                detail = m_classInfo.value_or("无");
                arrow = false;
            } else {
                detail = userCenterOrUnset(user->identity().sjhm);
            }
            // The bottom hairline closes the group under the last row.
            AccountLook::addHairline(content, AccountLook::kRowHeight - 0.5, width);
            break;
        }
    }
    cell->detailTextLabel()->setText(detail);
    cell->setAccessoryType(arrow ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                 : ui::TableViewCellAccessoryType::None);
    return cell;
}

void userCenterViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                       const ui::IndexPath& indexPath) {
    // Deselected at once; the cells have no selection style either.
    tableView.deselectRowAtIndexPath(indexPath, false);
    auto nav = navigationController();
    auto user = Util::getCurrentUserInfo();
    // The head row opens the picture choice even without a navigation controller; the other rows
    // need one.
    if (indexPath.section == 0) return addPic();
    if (indexPath.section != 1 || !nav) return;
    std::shared_ptr<ui::ViewController> editor;
    switch (indexPath.row) {
    case 0: {
        // Without a nickname of its own the user starts from the full name.
        const auto& identity = user->identity();
        editor = std::make_shared<EditNickViewControlle>(
            Value::object({{"nick", identity.nickname.empty() ? identity.xm : identity.nickname}}));
        editor->setTitle("昵称");
        break;
    }
    case 1:
        // With bit 1 clear nothing is pushed, matching the missing arrow.
        if (!userCenterHasBit(1)) return;
        editor = std::make_shared<EditXmViewController>(Value::object({{"xm", user->identity().xm}}));
        editor->setTitle("真实姓名");
        break;
    case 2:
        if (!userCenterHasBit(1)) return;
        editor = std::make_shared<EditGenderViewController>(Value::object({{"xbm", user->identity().xbm}}),
                                                            sharedAs<userCenterViewController>());
        break;
    default:
        // The phone editor opens with bit 1 or bit 2; with neither, the tap does nothing.
        if (!userCenterHasBit(1) && !userCenterHasBit(2)) return;
        editor = std::make_shared<editsjhmViewController>();
        break;
    }
    nav->pushViewController(editor, true);
}

// --- The head picture

void userCenterViewController::addPic() {
    // "拍照" and "从相册选择" arrive as indexes 0 and 1, which actionSheetDidDismissWithButtonIndex sends
    // to the camera and the library.
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, "取消", "拍照",
                                                   std::vector<std::string>{"从相册选择"});
    sheet->setDelegate(sharedAs<userCenterViewController>());
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    sheet->showInView(*view());
}

void userCenterViewController::willPresentActionSheet(ui::ActionSheet& actionSheet) {
    // Each button in the sheet's list gets a red title before the sheet shows.
    for (const auto& button : actionSheet.buttons())
        button->setTitleColor(ui::Color::red());
}

void userCenterViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int buttonIndex) {
    if (buttonIndex == 0) openCamera();
    if (buttonIndex == 1) openPicLibrary();
}

void userCenterViewController::openCamera() {
    // A device without a camera gets an alert instead of a picker.
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera))
        return showError("错误", "没有摄像头");
    using Status = media::Camera::AuthorizationStatus;
    switch (media::Camera::shared().authorizationStatus()) {
    case Status::Authorized:
        return presentPicker(ui::ImagePickerSourceType::Camera);
    case Status::Restricted:
    case Status::Denied:
        // Restricted and denied both lead to the settings hint.
        return showError("无法使用相机", "请在设备的\"设置-隐私-相机\"中允许访问相机。");
    case Status::NotDetermined:
        // Nobody has answered the system's question yet: neither the picker nor an alert.
        return;
    }
}

void userCenterViewController::openPicLibrary() {
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary))
        return showError("错误", "无法打开相册");
    presentPicker(ui::ImagePickerSourceType::PhotoLibrary);
}

void userCenterViewController::presentPicker(ui::ImagePickerSourceType source) {
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    picker->setDelegate(sharedAs<userCenterViewController>());
    presentViewController(picker, true);
}

void userCenterViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                          const ui::ImagePickerInfo& info) {
    // A phone crops in the picker; a tablet's picker shows the whole picture.
    const bool phone = !ui::Screen::main().isPad();
    // Example: on a phone, the edited image is used when present and the original otherwise; on a
    // tablet, always the original. With neither, nothing is uploaded, and the picker is dismissed
    // either way.
    auto image = phone && info.editedImage ? info.editedImage : info.originalImage;
    if (image) uoLoadImage(image);
    picker.dismissViewController(true);
}

foundation::Data userCenterViewController::headJpeg(const graphics::Image& image, std::size_t maxBytes) {
    // Encoding starts at full quality and drops by 0.1 while the data exceeds maxBytes and quality
    // is above 0.2, so there are about nine encodings at most. The result can still exceed
    // maxBytes. A failed encoding gives empty data, which ends the loop.
    double quality = 1.0;
    foundation::Data data = image.jpegData(quality).valueOr(foundation::Data{});
    while (data.size() > maxBytes && quality > 0.2) {
        quality += -0.1;
        data = image.jpegData(quality).valueOr(foundation::Data{});
    }
    return data;
}

void userCenterViewController::uoLoadImage(const std::shared_ptr<graphics::Image>& picked) {
    // Stretched to the square whatever its proportions, one pixel per point.
    auto image = picked->scaledToSize({kHeadSide / picked->scale(), kHeadSide / picked->scale()});
    auto user = Util::getCurrentUserInfo();
    UploadRequest request;
    request.ssid = user->ssid();
    request.location = "head";
    // The bytes are JPEG from headJpeg at its default size limit.
    request.bytes = headJpeg(*image);
    request.fileName = "file.png";
    auto self = sharedAs<userCenterViewController>();
    sendUpload(request,
               [self, image](const net::HttpResponse& response) { self->answeredUpload(response, image); });
}

void userCenterViewController::answeredUpload(const net::HttpResponse& response,
                                              const std::shared_ptr<graphics::Image>& image) {
    if (!response.ok()) {
        core::Log::line(format("userCenter--上传图片错误: %@", response.error));
        return;
    }
    const Value& json = response.json;
    // Only a stored file counts: without "state" 0 and a key the profile would be sent
    // without its head picture.
    const bool stored = (json["state"].isNumber() || json["state"].isText()) && json["state"].intValue() == 0;
    const std::string key = json["key"].isText() ? json["key"].text() : std::string();
    if (!stored || key.empty()) return;
    core::Log::line(format("图片KEY：%@", key));
    editTouxiang(key, image);
}

void userCenterViewController::editTouxiang(const std::string& key,
                                            const std::shared_ptr<graphics::Image>& image) {
    // The request built by fromSession gets the new key as its icon; nothing else is changed here.
    auto request = UpdateUserRequest::fromSession();
    request.icon = key;
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<UpdateUserRequest>(), request.body()));
    auto self = sharedAs<userCenterViewController>();
    send(request, [self, key, image](const net::HttpResponse& response) {
        self->answeredProfile(response, key, image);
    });
}

void userCenterViewController::answeredProfile(const net::HttpResponse& response, const std::string& key,
                                               const std::shared_ptr<graphics::Image>& image) {
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return;
    }
    core::Log::line(format("头像HTTPS Response: %@", response.json));
    const auto answer = UpdateUserRequest::read(response.json);
    // A missing or nonzero err leaves the session untouched and shows a one-second toast.
    if (!answer || answer->err != 0) {
        Toast::makeToast(*view(), "头像更换失败", 1.0, "center");
        return;
    }
    auto user = Util::getCurrentUserInfo();
    // Updates run in order: the session's icon key and shared image view, the stored key by uid,
    // the cached own icon, then a "changIcon" notification carrying the key. Last, the table
    // redraws the head row from the updated image view.
    user->setIcon(key);
    user->iconImageView()->setImage(image);
    Util::setIconKey(Value(key), Value(user->identity().uid));
    CircleCache::current().setOwnIcon(Value(user->identity().uid), user->icon());
    foundation::NotificationCenter::defaultCenter().post(
        kCircleNotification, Value(), Value::object({{"notiType", "changIcon"}, {"notiInfo", key}}), this);
    loadInfoData();
}

} // namespace school
