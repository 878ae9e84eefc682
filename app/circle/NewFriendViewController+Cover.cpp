// The own cover picture: camera or album, the crop to the header's shape, the upload and the
// registration with the security server.
#include "circle/NewFriendViewController.h"
#include "circle/TableHeaderView.h"
#include "common/images/PictureCompression.h"
#include "common/requests/UpdateUserTopIconRequest.h"
#include "common/requests/UploadRequest.h"
#include "common/session/CurrentUser.h"
#include "common/storage/CircleCache.h"
#include "common/storage/DataPacker.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"

#include <cmath>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// The quality handed to jpegUnder together with PictureCompression::kCircleMaxBytes when the
// cropped cover is encoded.
constexpr double kCoverFirstQuality = 1.0;

// Shows a one-button alert; the delegate is attached only when one is given, as for the
// camera-permission alert.
void coverAlert(const std::string& title, const std::string& message,
                const std::shared_ptr<ui::AlertViewDelegate>& delegate = nullptr) {
    auto alert = std::make_shared<ui::AlertView>(title, message, nullptr, std::string("确定"));
    if (delegate) alert->setDelegate(delegate);
    alert->show();
}

} // namespace

// Offers cancel, take photo and choose from album. The sheet's delegate maps index 0 to the camera
// and 1 to the album, and any other index does nothing.
void NewFriendViewController::changeBackgroundImage() {
    auto sheet =
        std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, std::string("取消"), std::string("拍照"),
                                          std::vector<std::string>{"从相册选择"});
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    sheet->setDelegate(sharedAs<NewFriendViewController>());
    sheet->showInView(*view());
}

void NewFriendViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int buttonIndex) {
    if (buttonIndex == 0)
        openCamera();
    else if (buttonIndex == 1)
        openPicLibrary();
}

void NewFriendViewController::openCamera() {
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        coverAlert("错误", "没有摄像头");
        return;
    }
    // Only Authorized opens the picker. Restricted and Denied point the user to the privacy
    // settings, with this page as the alert's delegate. NotDetermined returns without asking.
    switch (media::Camera::shared().authorizationStatus()) {
    case media::Camera::AuthorizationStatus::Authorized:
        core::Log::line("Restricted");
        m_picker = std::make_shared<ui::ImagePickerController>();
        m_picker->setSourceType(ui::ImagePickerSourceType::Camera);
        // Editing is allowed, so the picker's answer can carry an edited picture.
        m_picker->setAllowsEditing(true);
        m_picker->setDelegate(sharedAs<NewFriendViewController>());
        presentViewController(m_picker, true);
        return;
    case media::Camera::AuthorizationStatus::Restricted:
    case media::Camera::AuthorizationStatus::Denied:
        core::Log::line("Denied");
        coverAlert("无法使用相机", "请在设备的\"设置-隐私-相机\"中允许访问相机。",
                   sharedAs<NewFriendViewController>());
        return;
    case media::Camera::AuthorizationStatus::NotDetermined:
        return;
    }
}

void NewFriendViewController::openPicLibrary() {
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) {
        coverAlert("错误", "无法打开相册");
        return;
    }
    // Creates a fresh picker each time; m_picker keeps it alive until it is dismissed or
    // cancelled.
    m_picker = std::make_shared<ui::ImagePickerController>();
    m_picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    m_picker->setAllowsEditing(true);
    m_picker->setDelegate(sharedAs<NewFriendViewController>());
    presentViewController(m_picker, true);
}

void NewFriendViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                         const ui::ImagePickerInfo& info) {
    std::shared_ptr<graphics::Image> picture;
    // isiPhoneBlock is given two choices: the first prefers the edited picture and falls back to
    // the original, and the second takes the original.
    DataPacker::isiPhoneBlock([&] { picture = info.editedImage ? info.editedImage : info.originalImage; },
                              [&] { picture = info.originalImage; });
    // Only a picture that was found is uploaded; the picker is dismissed and released either way.
    if (picture) upLoadImage(picture);
    picker.dismissViewController(true);
    m_picker.reset();
}

void NewFriendViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismissViewController(true);
    m_picker.reset();
}

// Keeps as much of the picture as fits the area's aspect ratio. A picture narrower than the area
// keeps its full width and its top rows: 1000x800 into 320x200 gives {0, 0, 1000, 625}. A wider
// one keeps its full height, centred across: 2000x800 into 320x200 keeps 800*320/200 = 1280
// columns from x = (2000-1280)/2 = 360.
ui::Rect NewFriendViewController::cutRect(ui::Size picture, ui::Size area) {
    const double w = picture.width;
    const double h = picture.height;
    if (w / h < area.width / area.height) return {0, 0, w, w * area.height / area.width};
    const double kept = h * area.width / area.height;
    return {std::fabs(w - kept) * 0.5, 0, kept, h};
}

std::shared_ptr<graphics::Image>
NewFriendViewController::cutImage(const std::shared_ptr<graphics::Image>& image) const {
    // Without a picture or a header, the picture passes unchanged, and a failed crop falls back to
    // the whole picture. The cut follows the header background's current size.
    if (!image || !m_header) return image;
    const ui::Rect rect = cutRect(image->size(), m_header->backgroundView->frame().size);
    auto part = image->cropped(rect);
    return part ? part : image;
}

void NewFriendViewController::stopCoverIndicator() {
    if (m_coverIndicator) m_coverIndicator->stopAnimating();
}

// Offline, the indicator never starts; otherwise it runs until an upload failure, a refusal or the
// registration's answer stops it.
void NewFriendViewController::upLoadImage(const std::shared_ptr<graphics::Image>& image) {
    if (!canReach()) {
        noConnectionToast();
        return;
    }
    m_coverIndicator->startAnimating();
    auto cropped = cutImage(image);
    UploadRequest request;
    request.ssid = currentUser()->ssid();
    request.location = "head";
    request.fileName = "file.png";
    // The cropped picture is sent as JPEG bytes under the circle size limit, and the completion
    // keeps that picture to show once the key is registered.
    request.bytes =
        PictureCompression::jpegUnder(*cropped, kCoverFirstQuality, PictureCompression::kCircleMaxBytes);
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    m_transfers.push_back(sendUpload(request, [weak, cropped](const net::HttpResponse& response) {
        if (auto self = weak.lock()) self->coverUploadAnswered(response, cropped);
    }));
    std::erase_if(m_transfers, [](const net::HttpTask& t) { return !t.active(); });
}

void NewFriendViewController::coverUploadAnswered(const net::HttpResponse& response,
                                                  const std::shared_ptr<graphics::Image>& cropped) {
    // A transport failure only logs and stops the indicator, with no toast.
    if (!response.ok()) {
        core::Log::line(format("userCenter--上传图片错误: %@", response.error));
        stopCoverIndicator();
        return;
    }
    const Value& state = response.json["state"];
    const Value& key = response.json["key"];
    // The upload is accepted only when state, as a number or as text, reads 0 and the key is
    // non-empty text; that key then goes to the registration step.
    if ((state.isNumber() || state.isText()) && state.intValue() == 0 && key.isText() &&
        !key.text().empty()) {
        upLoadCoverImag(key.text(), cropped);
        return;
    }
    // Refused: the old cover stays, and the indicator does not turn on for nothing.
    stopCoverIndicator();
    Toast::makeToast(*view(), std::string(kCoverFailed), 1.0, "center");
}

// Second step: registers the uploaded file key as the user's cover. Offline, it stops the
// indicator as well as showing the toast, since the upload started it.
void NewFriendViewController::upLoadCoverImag(const std::string& key,
                                              const std::shared_ptr<graphics::Image>& image) {
    if (!canReach()) {
        noConnectionToast();
        stopCoverIndicator();
        return;
    }
    UpdateUserTopIconRequest request;
    request.ssid = currentUser()->ssid();
    request.topIcon = key;
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<UpdateUserTopIconRequest>(), request.body()));
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    m_transfers.push_back(send(request, [weak, key, image](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            if (self) self->stopCoverIndicator();
            return;
        }
        core::Log::line(format("动态封面 Response: %@", response.json));
        const auto answer = UpdateUserTopIconRequest::read(response.json);
        // A refusal stops the indicator and shows the failure toast, but only when the page is
        // still there.
        if (!answer || answer->err != 0) {
            if (self) {
                self->stopCoverIndicator();
                Toast::makeToast(*self->view(), std::string(kCoverFailed), 1.0, "center");
            }
            return;
        }
        // The service took the cover: the session, the cover map and the cache follow.
        auto user = currentUser();
        user->setCoverImag(key);
        user->coverImageView()->setImage(image);
        Util::setCoverKey(Value(key), Value(user->identity().uid));
        CircleCache::current().setOwnCover(Value(user->identity().uid), user->coverImag());
        // Only the header picture and the indicator belong to the page, so a closed page skips
        // just these two steps.
        if (!self) return;
        self->m_header->backgroundView->setImage(image);
        self->stopCoverIndicator();
    }));
    // As after the upload, finished tasks are dropped from m_transfers.
    std::erase_if(m_transfers, [](const net::HttpTask& t) { return !t.active(); });
}

} // namespace school
