// The page's files: a photo from the camera or the album ("chooseImage"), uploads of fields
// and files ("post"), and downloads into the documents folder ("downloadFile").
#include "apps/WebAddress.h"
#include "apps/aboutWebPageViewController.h"
#include "common/images/PictureCompression.h"
#include "common/images/SessionAuthorization.h"
#include "common/requests/HttpManager.h"
#include "common/widgets/BlockAlerts.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/media/Camera.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"

namespace school {

using foundation::format;
using foundation::Value;
using Page = aboutWebPageViewController;

namespace {

// One "chooseImage" call's picker and the callback its photo answers.
class WebPagePhotoPick : public ui::ImagePickerControllerDelegate {
public:
    // The callback is kept so a picked photo can answer the page once; a cancel answers nothing.
    explicit WebPagePhotoPick(Page::Respond respond) : m_respond(std::move(respond)) {}

    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerInfo& info) override {
        // The photo is compressed and written under the documents folder with a time stamp and 8
        // random hex digits in its name, so two picks in one second do not share a file.
        const foundation::Data jpeg = PictureCompression::jpegForSending(info.originalImage);
        const std::string path =
            format("%@/%@_%@.jpg", foundation::Paths::documentsDirectory(),
                   foundation::formatCurrentDate("yyyyMMddHHmmss"), crypto::hex(crypto::randomBytes(4)));
        // An empty compression or a failed write answers failed; otherwise the page gets the local
        // file key of the written path, which post later turns back into the file.
        if (jpeg.empty() || core::Log::failed(foundation::FileManager::writeFileAtomically(path, jpeg))) {
            m_respond(Value(Page::bridgeAnswer("failed")));
        } else {
            core::Log::line(format("localImageFilePath:%@", path));
            m_respond(Value(Page::bridgeAnswer("success", Value(Page::makeLocalFileKey(path)))));
        }
        // done marks this pick for removal from the page's list on the next chooseImage.
        m_done = true;
        picker.dismissViewController(true);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
        m_done = true;
        picker.dismissViewController(true);
    }
    bool done() const { return m_done; }

private:
    Page::Respond m_respond;
    bool m_done = false;
};

// A one-button alert with no delegate, so its button triggers nothing in this code.
void showWebPageAlert(const std::string& title, const std::string& message, const std::string& button) {
    std::make_shared<ui::AlertView>(title, message, nullptr, button)->show();
}

// What a file of a local key is sent as: its file name and type, by its last extension.
std::optional<std::pair<std::string, std::string>> uploadTypeOf(const std::string& path) {
    // A dot before the last slash belongs to a folder name, so such a path has no extension; only
    // jpg, jpeg, png and amr are sent, in any letter case.
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    const std::string extension = foundation::text::asciiLowercase(path.substr(dot + 1));
    // A photo goes as the service takes it: "upload.jpg" of type "image/png", whatever its own.
    if (extension == "jpg" || extension == "jpeg" || extension == "png")
        return std::pair{"upload.jpg", "image/png"};
    if (extension == "amr") return std::pair{"upload.amr", "audio/amr"};
    return std::nullopt;
}

// Only http and https addresses count; any other scheme, or none, is refused.
bool isWebAddress(const std::string& url) {
    const std::string scheme = WebAddress::of(url).scheme;
    return scheme == "http" || scheme == "https";
}

// An upload carries the session's credentials to the service's own origins (its servers and
// the open platform), never to another site a page names.
net::HttpOptions webPageUploadOptions(const std::string& url) {
    net::HttpOptions options;
    // A URL outside both gets no Authorization header, and the upload still goes ahead.
    if (!isServiceURL(url) && !Page::isBridgeOrigin(url)) return options;
    // The header comes from the session's Basic credentials, and only when the session yields
    // them.
    if (auto authorization = sessionBasicAuthorization())
        options.headers.push_back({"Authorization", *authorization});
    return options;
}

// A download carries them to the file server only.
net::HttpOptions webPageDownloadOptions(const std::string& url) {
    net::HttpOptions options;
    if (auto authorization = sessionBasicAuthorizationForURL(url))
        options.headers.push_back({"Authorization", *authorization});
    return options;
}

} // namespace

// --- Photos

void Page::chooseImage(const Value&, const Respond& respond) {
    // The sheet's callback holds the page weakly and returns if the page has gone; index 0 is the
    // camera, 1 is the album, and anything else (the cancel) does nothing.
    std::weak_ptr<Page> weak = sharedAs<Page>();
    auto sheet = ActionSheetBlock::actionSheetCancleTitle(
        "取消", std::vector<std::string>{"拍照", "从相册选择"}, [weak, respond](int index) {
            auto self = weak.lock();
            if (!self || index < 0 || index > 1) return;
            const bool camera = index == 0;
            if (camera &&
                !ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera))
                return showWebPageAlert("", "没有摄像头", "我知道了");
            if (camera) {
                switch (media::Camera::shared().authorizationStatus()) {
                case media::Camera::AuthorizationStatus::Authorized:
                    break;
                // Restricted and denied both send the user to the device's privacy settings, and
                // nothing is presented.
                case media::Camera::AuthorizationStatus::Restricted:
                case media::Camera::AuthorizationStatus::Denied:
                    return showWebPageAlert("无法使用相机", "请在设备的\"设置-隐私-相机\"中允许访问相机。",
                                            "确定");
                case media::Camera::AuthorizationStatus::NotDetermined:
                    // Asked now; the user chooses again once it is answered.
                    media::Camera::shared().requestAccess([](bool granted) {
                        core::Log::line(granted ? "Granted access to camera"
                                                : "Not granted access to camera");
                    });
                    return;
                }
            } else if (!ui::ImagePickerController::isSourceTypeAvailable(
                           ui::ImagePickerSourceType::PhotoLibrary)) {
                return showWebPageAlert("", "无法打开相册", "我知道了");
            }
            // The page keeps each pick alive until it is done; finished picks are dropped first so
            // the list does not grow with every call.
            auto pick = std::make_shared<WebPagePhotoPick>(respond);
            std::erase_if(self->m_photoPickers, [](const std::shared_ptr<void>& p) {
                return static_cast<WebPagePhotoPick*>(p.get())->done();
            });
            self->m_photoPickers.push_back(pick);
            auto picker = std::make_shared<ui::ImagePickerController>();
            picker->setSourceType(camera ? ui::ImagePickerSourceType::Camera
                                         : ui::ImagePickerSourceType::PhotoLibrary);
            // Only the album picker gets a title; none is set here for the camera.
            if (!camera) picker->setTitle("选择相册");
            picker->setDelegate(pick);
            self->presentViewController(picker, true);
        });
    // The sheet only asks; all the work happens in its callback after the user chooses.
    sheet->showInView(*view());
}

// --- Uploads

void Page::post(const Value& data, const Respond& respond) {
    const std::string url = data["url"].stringValue();
    // Only http and https targets are posted to; anything else answers failed at once.
    if (!isWebAddress(url)) {
        core::Log::line(format("post refused, not a web address: %@", url));
        respond(Value(bridgeAnswer("failed")));
        return;
    }
    net::MultipartForm form;
    std::vector<net::MultipartFile> files;
    const Value& entries = data["data"];
    // data maps each form field name to an entry: type "text" sends its value as a field, and type
    // "file" sends each local file key in its value array as a file under that name.
    if (entries.isDictionary()) {
        for (const auto& [name, entry] : entries.dict()) {
            const std::string type = entry["type"].stringValue();
            if (type == "text") form.fields.emplace_back(name, entry["value"].stringValue());
            if (type != "file" || !entry["value"].isArray()) continue;
            for (const auto& element : entry["value"].items()) {
                const std::string key = element.stringValue();
                if (key.empty()) continue;
                const auto path = pathOfLocalFileKey(key);
                // A key with no local path or with an unsendable extension becomes an error, so it
                // is logged and skipped like an unreadable file.
                const auto kind = path ? uploadTypeOf(*path) : std::nullopt;
                auto bytes = kind ? foundation::FileManager::readFile(*path)
                                  : core::Result<foundation::Data>(core::makeError("no file"));
                // A file that cannot be read does not fail the whole post: the other fields and
                // files are still sent.
                if (!bytes) {
                    core::Log::line(format("post: no file for %@", key));
                    continue;
                }
                net::MultipartFile file;
                file.fieldName = name;
                file.fileName = kind->first;
                file.contentType = kind->second;
                file.bytes = std::move(bytes).value();
                files.push_back(std::move(file));
            }
        }
    }
    // The first file goes in the form's main file slot and the rest follow it in order; with no
    // files, neither is set.
    if (!files.empty()) {
        form.file = std::move(files.front());
        form.moreFiles.assign(std::make_move_iterator(files.begin() + 1),
                              std::make_move_iterator(files.end()));
    }
    // Finished transfers are dropped before this one is added; the page keeps the active ones for
    // as long as it lives.
    std::erase_if(m_transfers, [](const net::HttpTask& t) { return !t.active(); });
    m_transfers.push_back(HttpManager::shared()->upload(
        url, std::move(form),
        [respond](const net::HttpResponse& response) {
            // An ok answer passes its parsed JSON on to the page.
            if (response.ok()) return respond(Value(bridgeAnswer("success", response.json)));
            // A 2xx answer that is not JSON still means the upload arrived.
            if (response.failure == net::HttpFailure::Parse) return respond(Value(bridgeAnswer("success")));
            core::Log::line(format("post failed: %@", response.error));
            respond(Value(bridgeAnswer("failed")));
        },
        webPageUploadOptions(url)));
}

// --- Downloads

void Page::downloadFile(const Value& data, const Respond& respond) {
    const std::string fileName = data["fileName"].stringValue();
    const std::string url = data["filePath"].stringValue();
    // The name must pass isSafeFileName, since it is joined straight onto the documents folder,
    // and the source must be http or https.
    if (!isSafeFileName(fileName) || !isWebAddress(url)) {
        core::Log::line(format("downloadFile refused: %@ from %@", fileName, url));
        respond(Value(bridgeAnswer("failed")));
        return;
    }
    const std::string target = foundation::Paths::documentsDirectory() + "/" + fileName;
    // A file of that name is kept as it is.
    if (foundation::FileManager::exists(target)) return;
    std::erase_if(m_transfers, [](const net::HttpTask& t) { return !t.active(); });
    // Downloaded beside the documents and moved in when whole: a download cut short, even by
    // the end of the program, leaves nothing in the documents, and the next try starts afresh.
    const std::string folder = foundation::Paths::cachesDirectory() + "/web-downloads";
    // A folder that cannot be made answers failed before any request is made.
    if (core::Log::failed(foundation::FileManager::createDirectories(folder))) {
        respond(Value(bridgeAnswer("failed")));
        return;
    }
    // 8 random bytes give the staging file a 16 digit hex name, so parallel downloads do not
    // collide.
    const std::string staging = folder + "/" + crypto::hex(crypto::randomBytes(8));
    net::HttpOptions options = webPageDownloadOptions(url);
    options.maxBytes = kLargestDownloadBytes;
    m_transfers.push_back(HttpManager::shared()->download(
        url, staging,
        [respond, target, staging](const net::HttpResponse& response) {
            // A failed response becomes a failed status carrying its error message, so both kinds
            // of failure share one cleanup path.
            core::Status moved = response.ok() ? foundation::FileManager::move(staging, target)
                                               : core::Status(core::makeError(response.error));
            if (!moved) {
                // The partial or unmoved staging file is removed so the cache folder does not
                // fill; a failed removal is only logged.
                if (foundation::FileManager::exists(staging))
                    core::Log::failed(foundation::FileManager::remove(staging));
                core::Log::line(format("下载失败 %@", moved.error().message));
                respond(Value(bridgeAnswer("failed")));
                return;
            }
            // The toast shows the full saved path for 2 seconds at the bottom of the key window.
            Toast::makeToastOnKeyWindow(target, 2.0, "bottom");
            respond(Value(bridgeAnswer("success", Value(target))));
            core::Log::line(target);
        },
        options));
}

} // namespace school
