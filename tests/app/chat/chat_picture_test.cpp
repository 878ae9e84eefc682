// Picture messages: the album and the camera (with its permission), the confirmation on a
// phone, the upload to the file server and the send of its key, an upload that fails and
// the resend from the cache, the full-screen view, and the JPEG that is sent.

#include "chat_window_fixture.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/Screen.h"

#include <random>

namespace chat_window_test {
namespace {

using school::ChatWindowViewController;

// A picture of smooth colours, or of noise (which JPEG cannot make small).
std::shared_ptr<graphics::Image> picture(int width, int height, bool noise = false) {
    // Every pixel is overwritten below, so the fill colour only sets up the image. The fixed seed
    // 7 makes the noise, and with it the JPEG sizes, the same on every run.
    auto image = graphics::Image::create(width, height, 1.0, graphics::Color::rgb(30, 120, 200));
    std::mt19937 random(7);
    std::uint32_t* pixels = image->mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Smooth pictures use gradients: red follows x and green follows y. For x 600 in a
            // 1200-wide picture, red is 600 * 255 / 1200 = 127.
            const std::uint32_t r = noise ? random() & 0xFF : static_cast<std::uint32_t>(x * 255 / width);
            const std::uint32_t g = noise ? random() & 0xFF : static_cast<std::uint32_t>(y * 255 / height);
            const std::uint32_t b = noise ? random() & 0xFF : 128u;
            // Row-major index, opaque alpha in the top byte, then red, green and blue.
            pixels[y * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    return image;
}

class ChatPicture : public ChatWindowFixture {
protected:
    // Points the app at a test file server. Only the upload path is answered, with uploadAnswer,
    // and each upload is recorded. Any other request fails, so picture downloads find nothing.
    void SetUp() override {
        ChatWindowFixture::SetUp();
        foundation::Config config = school::AppConfig::current();
        config.fileServer = "http://files.test:8999/";
        school::AppConfig::set(config);
        // Uploads answer as the test says; picture downloads find nothing.
        http->setResponder([this](const net::FakeHttpTransport::Request& r) {
            if (r.path() != "/upload") return net::FakeHttpTransport::transportFailure("not found");
            uploads.push_back(r);
            return uploadAnswer;
        });
    }

    // Creates the album folder if needed and stores one JPEG at 0.95 quality. Tests that skip this
    // have no album.
    void putInAlbum(const std::shared_ptr<graphics::Image>& image) {
        auto& album = media::PhotoLibrary::shared();
        ASSERT_TRUE(foundation::FileManager::createDirectories(album.folder()));
        ASSERT_TRUE(album.save(*image->jpegData(0.95), "jpg"));
    }

    // A button of the tool panel, by the label it carries under it.
    bool tapTool(const std::string& title) {
        auto label = driver->find("Label'" + title + "'");
        return label && driver->tap(label->superview()->shared());
    }

    // Add button, "相册", the first picture.
    void pickFromAlbum(ChatWindowViewController&) {
        ASSERT_TRUE(driver->tap(bar()->addBtn));
        ASSERT_TRUE(tapTool("相册"));
        // Waits out the picker's presentation. Exactly one asset is expected, so each test puts a
        // single picture in the album.
        driver->advance(0.4);
        auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(tabs->presentedViewController());
        ASSERT_TRUE(picker);
        ASSERT_EQ(picker->numberOfAssets(), 1u);
        ASSERT_TRUE(driver->tap("#1"));
    }

    // Joins the file server and a content key, for example the server address followed by "key-1".
    std::string address(const std::string& content) { return school::AppConfig::fileServer() + content; }

    std::vector<net::FakeHttpTransport::Request> uploads;
    // Default answer: state 0 with key "key-1". Tests that need a failure replace it before
    // picking.
    net::HttpResponse uploadAnswer =
        net::FakeHttpTransport::json(Value::object({{"state", 0}, {"key", "key-1"}}));
};

// Pictures wider than 600 are scaled to width 600, keeping their ratio: 1200x900 becomes 600x450
// (900 * 600 / 1200). Narrower ones are not enlarged. Each case checks the exact bytes sent.
TEST_F(ChatPicture, TheSentJpegIsAtMost600WideAndAsSmallAsQualityAllows) {
    const struct {
        int width, height;
        bool noise;
        double sentWidth, sentHeight;
    } cases[] = {
        {1200, 900, false, 600, 450},
        {600, 300, false, 600, 300},
        {320, 480, false, 320, 480},
        {600, 3000, true, 600, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto source = picture(c.width, c.height, c.noise);
        const auto jpeg = ChatWindowViewController::pictureData(source);
        auto decoded = graphics::Image::decode(jpeg);
        ASSERT_TRUE(decoded);
        EXPECT_EQ((*decoded)->size(), (graphics::Size{c.sentWidth, c.sentHeight}));
        if (!c.noise) {
            // Smooth pictures already fit at the first quality tried, 0.9.
            EXPECT_EQ(jpeg, *source->scaledToSize({c.sentWidth, c.sentHeight})->jpegData(0.9));
            continue;
        }
        // Too big at every quality: the last one tried (0.9 less eight steps) goes anyway.
        EXPECT_GT(jpeg.size(), ChatWindowViewController::kPictureMaxBytes);
        // The quality is derived by the same repeated subtraction, not written as 0.1.
        // Floating-point steps make 0.9 less eight times 0.1 differ slightly from 0.1, and the
        // bytes must match exactly.
        double q = 0.9;
        for (int i = 0; i < 8; ++i)
            q -= 0.1;
        EXPECT_EQ(jpeg, *source->jpegData(q));
    }
}

TEST_F(ChatPicture, APictureFromTheAlbumShowsAtOnceAndGoesAfterItsUpload) {
    putInAlbum(picture(1200, 900));
    auto chat = open("2001");
    pickFromAlbum(*chat);
    EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"发送", "取消"}))
        << "asked first on a phone";
    // On a phone nothing is uploaded until the send button of the alert (index 0) is pressed.
    EXPECT_TRUE(uploads.empty());
    ASSERT_TRUE(driver->pressAlertButton(0));
    driver->advance(0.4);
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_TRUE(chat->isPicker());
    EXPECT_FALSE(chat->sendImage);

    ASSERT_EQ(chat->rowCount(), 1u);
    const auto& frame = chat->cellFrame(0);
    const std::string stamp = frame->chartMessage()->content;
    EXPECT_EQ(stamp, "20160001080000000") << "minutes stand where the month would";
    // "0" marks the message as pending, and message type "1" is a picture.
    EXPECT_EQ(frame->isSuccess, "0");
    EXPECT_EQ(frame->chartCellMsgType, "1");
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell && cell->chartImageView()->image());
    // Before any key exists, the cell shows the picture from the cache under its stamp, and the
    // stored row keeps the stamp as content.
    EXPECT_FALSE(cell->chartImageView()->image()->isPlaceholder())
        << "shown from the cache before the upload";
    EXPECT_EQ(rowsWith(2001)[0]["content"], Value(stamp));
    EXPECT_EQ(rowsWith(2001)[0]["msgType"], Value(1));

    // Settling lets the upload run.
    driver->settle();
    ASSERT_EQ(uploads.size(), 1u);
    const auto& upload = uploads[0];
    EXPECT_EQ(upload.url, "http://files.test:8999/upload");
    ASSERT_TRUE(upload.form->file);
    EXPECT_EQ(upload.form->fields, (std::vector<std::pair<std::string, std::string>>{
                                       {"location", "chat"}, {"ssid", "ssid-of-the-session"}}));
    EXPECT_EQ(upload.form->file->fieldName, "filename");
    EXPECT_EQ(upload.form->file->fileName, "upload.jpg");
    EXPECT_EQ(upload.form->file->contentType, "multipart/form-data");
    // The upload carries the scaled 600x450 JPEG. Authorization is Basic with the base64 of
    // "ssid:" plus the session's ssid.
    EXPECT_EQ((*graphics::Image::decode(upload.form->file->bytes))->size(), (graphics::Size{600, 450}));
    EXPECT_EQ(net::headerValue(upload.options.headers, "Authorization"),
              "Basic " + foundation::base64::encode(std::string("ssid:ssid-of-the-session")));

    const auto sent = chatWrites();
    ASSERT_EQ(sent.size(), 1u);
    // The hash is whatever the window generated; it is copied in so the rest of the payload can be
    // compared whole.
    EXPECT_EQ(sent[0].payload, Value::object({{"destId", 2001},
                                              {"destType", 0},
                                              {"msgType", 1},
                                              {"content", "key-1"},
                                              {"hash", sent[0].payload["hash"]}}));
    // The picture is also cached under the key's address, so the cell still finds it once the key
    // replaces the stamp.
    EXPECT_TRUE(school::ImageDownloader::shared().cache()->imageFromMemory(address("key-1")));

    // Acknowledging the hash marks the frame as sent ("1") and replaces the stamp with the key,
    // both in the frame and in the stored row.
    acknowledge(sent[0].payload["hash"].text(), 9500);
    EXPECT_EQ(frame->isSuccess, "1");
    EXPECT_EQ(frame->chartMessage()->content, "key-1");
    EXPECT_EQ(rowsWith(2001)[0]["content"], Value("key-1"));
    cell = cellAt(*chat, 0);
    EXPECT_FALSE(cell->chartImageView()->image()->isPlaceholder()) << "still there under its key";

    // Back from the person card the list is kept as it is.
    exec("INSERT INTO Msg (msgid,uid,content,msgType,destId,destType,isSuccess,sendTime,with) VALUES "
         "(77,2001,'新的',0,?,0,'1','2016-05-01 07:00:00',2001)",
         {Value(home_test::kMe)});
    chat->showPersonDetail("2001");
    driver->advance(0.4);
    chatStack()->popViewController(false);
    driver->settle();
    EXPECT_EQ(chat->rowCount(), 1u);
}

TEST_F(ChatPicture, ATextWhoseWaitRanOutUnderTheAlbumComesBackMarkedFailed) {
    putInAlbum(picture(200, 100));
    auto chat = open("2001");
    sendText("在吗");
    ASSERT_EQ(chatWrites().size(), 1u);
    ASSERT_TRUE(driver->tap(bar()->addBtn));
    ASSERT_TRUE(tapTool("相册"));
    driver->advance(0.4);
    ASSERT_TRUE(tabs->presentedViewController());
    // No answer while the album covers the window; back without a picture.
    loop.advance(core::seconds(school::ChartSendTimeouts::kTimeoutSeconds));
    driver->settle();
    tabs->dismissViewController(false);
    driver->settle();
    ASSERT_FALSE(tabs->presentedViewController());
    ASSERT_EQ(chat->rowCount(), 1u);
    // On return, the text shows as failed ("2") with its resend button.
    EXPECT_EQ(chat->cellFrame(0)->isSuccess, "2");
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->repeatBtn->isHidden()) << "the resend mark, not a spinner for good";
}

TEST_F(ChatPicture, CancellingTheConfirmationSendsNothing) {
    putInAlbum(picture(100, 100));
    auto chat = open("2001");
    pickFromAlbum(*chat);
    // Button 1 is the cancel button of the confirmation.
    ASSERT_TRUE(driver->pressAlertButton(1));
    driver->advance(0.4);
    driver->settle();
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_FALSE(chat->sendImage);
    EXPECT_EQ(chat->rowCount(), 0u);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(ChatPicture, OnAPadThePictureGoesWithoutAsking) {
    // With the pad idiom the confirmation alert is skipped: upload and chat write follow at once.
    ui::Screen::main().setIdiom(ui::UserInterfaceIdiom::Pad);
    putInAlbum(picture(100, 100));
    auto chat = open("2001");
    pickFromAlbum(*chat);
    EXPECT_FALSE(driver->hasAlert());
    driver->advance(0.4);
    driver->settle();
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_EQ(uploads.size(), 1u);
    EXPECT_EQ(chatWrites().size(), 1u);
}

TEST_F(ChatPicture, TheCameraOpensOnlyWhenThereIsOneAndItIsAllowed) {
    using Status = media::Camera::AuthorizationStatus;
    auto& camera = media::Camera::shared();
    const struct {
        bool frames;
        Status status;
        const char* alertTitle;
        const char* alertMessage;
        const char* log;
        bool opens;
    } cases[] = {
        {false, Status::Authorized, "Error", "你没有摄像头", "", false},
        {true, Status::Denied, "无法使用相机", "请在设备的\"设置-隐私-相机\"中允许访问相机。", "Denied",
         false},
        {true, Status::Restricted, "无法使用相机", "请在设备的\"设置-隐私-相机\"中允许访问相机。", "Denied",
         false},
        {true, Status::NotDetermined, "", "", "", false},
        {true, Status::Authorized, "", "", "Authorized", true},
    };
    auto chat = open("2001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alertTitle);
        // Cleared per case so a log check sees only that case's lines.
        logLines.clear();
        // Writing a frame into the camera's source folder is what makes a camera present. The
        // folder is not removed, so later cases keep it.
        if (c.frames) {
            ASSERT_TRUE(foundation::FileManager::createDirectories(camera.source()));
            ASSERT_TRUE(foundation::FileManager::writeFileAtomically(camera.source() + "/frame-1.jpg",
                                                                     *picture(640, 480)->jpegData(0.9)));
        }
        camera.setAuthorizationStatus(c.status);
        ASSERT_TRUE(driver->tap(bar()->addBtn));
        ASSERT_TRUE(tapTool("拍照"));
        driver->advance(0.4);
        EXPECT_FALSE(chat->isGoback());
        EXPECT_EQ(alertTitle(), c.alertTitle);
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window))) {
            EXPECT_EQ(alert->message(), c.alertMessage);
            // Selecting the right button first shows which alerts deselect it when dismissed: only
            // the window's own "Error" alert does.
            chat->nextButton()->setSelected(true);
            driver->pressAlertButton(0);
            EXPECT_EQ(chat->nextButton()->isSelected(), std::string(c.alertTitle) == "Error")
                << "the window's own alert only deselects the right button";
        }
        // Cases with no log text skip the log check.
        if (*c.log) {
            EXPECT_TRUE(logged(c.log));
        }
        auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(tabs->presentedViewController());
        EXPECT_EQ(picker != nullptr, c.opens);
        if (picker) {
            EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::Camera);
            // The camera picker's shot button takes the frame. The same send confirmation as for
            // the album follows, then one upload.
            ASSERT_TRUE(driver->tap("Button'拍照'"));
            EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"发送", "取消"}));
            ASSERT_TRUE(driver->pressAlertButton(0));
            driver->advance(0.4);
            driver->settle();
            EXPECT_EQ(uploads.size(), 1u);
        }
    }
}

TEST_F(ChatPicture, WithoutAnAlbumTheWindowSaysSo) {
    auto chat = open("2001");
    // No picture was put in the album, so opening it shows the window's error alert.
    chat->picAction();
    EXPECT_EQ(alertTitle(), "错误");
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
    EXPECT_EQ(alert->message(), "无法打开相册");
}

TEST_F(ChatPicture, AFailedUploadSendsNothingAndTheResendUploadsFromTheCache) {
    putInAlbum(picture(200, 100));
    auto chat = open("2001");
    const struct {
        const char* name;
        net::HttpResponse answer;
    } failures[] = {
        {"refused", net::FakeHttpTransport::transportFailure("refused")},
        {"no key", net::FakeHttpTransport::json(Value::object({{"state", 30}}))},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        uploadAnswer = f.answer;
        uploads.clear();
        pickFromAlbum(*chat);
        ASSERT_TRUE(driver->pressAlertButton(0));
        driver->advance(0.4);
        driver->settle();
        ASSERT_EQ(uploads.size(), 1u);
        // A failed upload shows a toast and writes nothing to the chat, since there is no key to
        // send. It also logs a line beginning with the shown prefix.
        EXPECT_TRUE(driver->exists("ToastView/Label'发送失败，请重试'"));
        EXPECT_TRUE(chatWrites().empty()) << "nothing to send without a key";
        EXPECT_TRUE(loggedStartingWith("chatWindow--上传图片错误: "));
        // After 15 s of loop time the newest row shows as failed.
        loop.advance(core::seconds(15));
        driver->settle();
        EXPECT_EQ(chat->cellFrame(chat->rowCount() - 1)->isSuccess, "2");
    }

    // The resend uploads the picture kept under the message's stamp.
    uploadAnswer = net::FakeHttpTransport::json(Value::object({{"key", "key-2"}}));
    uploads.clear();
    const int last = static_cast<int>(chat->rowCount()) - 1;
    // The resend asks for confirmation first. It uploads the picture cached under the row's stamp,
    // still 200x100.
    chat->repeatActionWith(ui::IndexPath::forRow(last, 0));
    ASSERT_TRUE(driver->pressAlertButton(0));
    driver->settle();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ((*graphics::Image::decode(uploads[0].form->file->bytes))->size(), (graphics::Size{200, 100}));
    EXPECT_EQ(chatWrites().size(), 1u);

    // Gone from the cache: the placeholder picture goes in its place.
    ASSERT_TRUE(school::ImageDownloader::shared().cache()->clearDisk());
    school::ImageDownloader::shared().cache()->clearMemory();
    uploads.clear();
    chat->repeatActionWith({0, 0});
    ASSERT_TRUE(driver->pressAlertButton(0));
    driver->settle();
    ASSERT_EQ(uploads.size(), 1u);
    const auto placeholder = graphics::Image::named(ChatWindowViewController::kPicturePlaceholder);
    const auto sent = *graphics::Image::decode(uploads[0].form->file->bytes);
    EXPECT_EQ(sent->pixelWidth(), placeholder->pixelWidth());
    EXPECT_EQ(sent->pixelHeight(), placeholder->pixelHeight());
    EXPECT_TRUE(logged("cachedImage -- (null)"));
}

TEST_F(ChatPicture, ATapOnAPictureShowsItFullScreen) {
    putInAlbum(picture(300, 200));
    auto chat = open("2001");
    pickFromAlbum(*chat);
    ASSERT_TRUE(driver->pressAlertButton(0));
    driver->advance(0.4);
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->chartImageView()));
    auto browser = driver->findAs<ui::PhotoBrowser>("PhotoBrowser");
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->photos().size(), 1u);
    // No acknowledgement came, so the content is still the stamp. The browser's URL is the file
    // server plus that stamp, and it shows the same image object as the cell.
    EXPECT_EQ(browser->photos()[0].url, address(cell->cellFrame()->chartMessage()->content));
    EXPECT_EQ(browser->photoView()->image(), cell->chartImageView()->image());
    // Tapping the photo closes the browser once its animation ends.
    ASSERT_TRUE(driver->tap(browser->photoView()));
    driver->advance(0.4);
    EXPECT_FALSE(driver->exists("PhotoBrowser"));
}

} // namespace
} // namespace chat_window_test
