// Picture messages: the camera and the album, the confirmation, the upload and the send.
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/ChatWindowViewController.h"
#include "chat/PendingChatMessages.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/images/PictureCompression.h"
#include "common/longconn/StringMd5.h"
#include "common/requests/UploadRequest.h"
#include "common/session/AppConfig.h"
#include "common/session/CurrentUser.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/widgets/GraphicsHelpers.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// JPEG quality used only for the copy cached under the picture's stamp address. The upload's own
// bytes come from PictureCompression.
constexpr double kFirstQuality = 0.9;

// The alert has a single button. The delegate is set only when one is given, so plain error alerts
// handle no answer.
void showAlert(const std::string& title, const std::string& message, const std::string& button,
               const std::shared_ptr<ui::AlertViewDelegate>& delegate = nullptr) {
    auto alert = std::make_shared<ui::AlertView>(title, message, nullptr, button);
    if (delegate) alert->setDelegate(delegate);
    alert->show();
}

} // namespace

void ChatWindowViewController::cameraAction() {
    chatToolHide();
    m_isGoback = false;
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        showAlert("Error", "你没有摄像头", "取消");
        return;
    }
    // Only an authorised camera opens the picker. Restricted and denied both show the settings
    // hint with this window as the alert's delegate. NotDetermined returns without asking and
    // without any message.
    switch (media::Camera::shared().authorizationStatus()) {
    case media::Camera::AuthorizationStatus::Authorized: {
        core::Log::line("Authorized");
        m_picker = std::make_shared<ui::ImagePickerController>();
        m_picker->setSourceType(ui::ImagePickerSourceType::Camera);
        m_picker->setDelegate(self());
        presentViewController(m_picker, true);
        return;
    }
    case media::Camera::AuthorizationStatus::Restricted:
    case media::Camera::AuthorizationStatus::Denied:
        core::Log::line("Denied");
        showAlert("无法使用相机", "请在设备的\"设置-隐私-相机\"中允许访问相机。", "确定", self());
        return;
    case media::Camera::AuthorizationStatus::NotDetermined:
        return;
    }
}

void ChatWindowViewController::picAction() {
    chatToolHide();
    m_isGoback = false;
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) {
        showAlert("错误", "无法打开相册", "确定");
        return;
    }
    m_picker = std::make_shared<ui::ImagePickerController>();
    m_picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    m_picker->setDelegate(self());
    presentViewController(m_picker, true);
}

// The picked original is kept in sendImage until sendPicture uses it. On a phone, the sheet is
// tagged kPictureSheetTag so that this window, as the sheet's delegate, can tell it apart.
void ChatWindowViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                          const ui::ImagePickerInfo& info) {
    m_isPicker = true;
    sendImage = info.originalImage;
    // On a pad the picture goes at once; on a phone the user confirms it first.
    DataPacker::isiPhoneBlock(
        [&] {
            auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, "取消", std::nullopt,
                                                           std::vector<std::string>{"发送"});
            sheet->setDelegate(self());
            sheet->setTag(kPictureSheetTag);
            sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
            sheet->showInView(*picker.view());
        },
        [&] {
            picker.dismissViewController(true);
            m_picker.reset();
            sendPicture();
        });
}

// Dropping m_picker after the dismissal releases the picker that cameraAction or picAction
// created.
void ChatWindowViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismissViewController(true);
    m_picker.reset();
}

// Without a kept picture this does nothing. After a send, sendImage is cleared, so a second call
// sends nothing.
void ChatWindowViewController::sendPicture() {
    if (!sendImage) return;
    m_msgType = kPictureMessage;
    const std::string msgId = PendingChatMessages::shared()->temporaryMessageId();
    // The stamp is the message's content until the upload's key replaces it. The hash is the MD5
    // of the stamp joined to a second, separately taken stamp.
    const std::string content = stringFromDate();
    const std::string hash = md5HexDigest(content + stringFromDate());

    // The upload starts before the message row is added. Its completion only needs msgId and hash
    // to find that message later.
    postData(sendImage, msgId, hash);
    // The cell finds the picture under the address of its stamp until the key replaces it,
    // and a resend finds it there too.
    if (auto bytes = sendImage->jpegData(kFirstQuality))
        core::Log::failed(ImageDownloader::shared().cache()->store(
            format("%@%@", AppConfig::fileServer(), content), sendImage, *bytes));

    addOwnMessage(kPictureMessage, content, msgId, hash);
    sendImage.reset();
}

foundation::Data ChatWindowViewController::pictureData(const std::shared_ptr<graphics::Image>& image) {
    return PictureCompression::jpegForSending(image);
}

void ChatWindowViewController::postData(const std::shared_ptr<graphics::Image>& image,
                                        const std::string& msgId, const std::string& hash) {
    if (!image) return;
    core::Log::line(
        format("postData -- %@", format("<Image %gx%g>", image->size().width, image->size().height)));
    UploadRequest request;
    request.ssid = currentUser()->ssid();
    request.location = "chat";
    request.bytes = pictureData(image);
    // A copy of the uploaded bytes travels with the completion, so the exact JPEG that was sent
    // can be cached under its key.
    const foundation::Data jpeg = request.bytes;
    m_transfers.push_back(sendUpload(
        request, net::weakCompletion(self(), [msgId, hash, jpeg](ChatWindowViewController& window,
                                                                 const net::HttpResponse& response) {
            const auto answer = response.ok()
                                    ? UploadRequest::read(response.json)
                                    : core::Result<UploadRequest::Answer>(core::makeError(response.error));
            // Without a key there is nothing to send: the message waits out its time and can
            // be sent again.
            if (!answer || answer->key.empty()) {
                core::Log::line(
                    format("chatWindow--上传图片错误: %@",
                           answer ? std::string("the answer has no key") : answer.error().message));
                Toast::makeToast(*window.view(), std::string("发送失败，请重试"));
                return;
            }
            window.sendMsgWithPicKey(answer->key, msgId, hash);
            // Caching under the file server address plus the key lets the cell show the picture
            // from the cache once the key replaces the stamp.
            if (auto decoded = graphics::Image::decode(jpeg))
                core::Log::failed(ImageDownloader::shared().cache()->store(
                    format("%@%@", AppConfig::fileServer(), answer->key), *decoded, jpeg));
        })));
    // Finished transfers are pruned after each new one is added, so m_transfers keeps only active
    // tasks and does not grow with every picture.
    std::erase_if(m_transfers, [](const net::HttpTask& t) { return !t.active(); });
}

// Records the key as the current content and sends it as message type "1" under the same temporary
// id and hash that sendPicture gave the row.
void ChatWindowViewController::sendMsgWithPicKey(const std::string& key, const std::string& msgId,
                                                 const std::string& hash) {
    m_msgType = "1";
    m_content = key;
    sendMsg("1", key, msgId, hash);
}

} // namespace school
