// The page's native handlers as a page calls them through the bridge, on the fake engine and
// the manual clock: what each answers and logs, that every call gets its own answer, position,
// menus, photos, uploads, downloads, voice and the native screens.
#include "apps/VQSScanViewController.h"
#include "common/session/RegData.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/media/AmrConverter.h"
#include "platform/media/AudioDevices.h"
#include "platform/media/LocationManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/SoundSource.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/PopupMenu.h"
#include "tests/app/apps/web_page_fixture.h"
#include "tests/support/code_pictures.h"

#include <functional>
#include <typeinfo>

namespace web_test {
namespace {

using Page = aboutWebPageViewController;

// Fixture that calls the page's handlers the way the page does. It opens the class-board page,
// queues handler messages, signals the bridge, and collects the scripts that carry answers back.
// Callback ids count up for the whole test, so lastId() names the newest call. HTTP answers come
// only from the replies map, keyed by full address.
class WebPageHandlers : public WebPageTest {
protected:
    WebPageHandlers() {
        // The uid and the data folder are set before any page opens; the voice tests count the
        // files that land in dbDir.
        user->identity().uid = "1001";
        user->paths().dbDir = dataDir.path();
        // A request is answered only on an exact address match. Any other address fails as a
        // transport error, so a handler that sends an unrouted request answers "failed".
        http->setResponder([this](const net::FakeHttpTransport::Request& r) {
            auto it = replies.find(r.url);
            return it != replies.end() ? it->second : net::FakeHttpTransport::transportFailure("no route");
        });
    }

    std::shared_ptr<Page> open() {
        // Each open() makes a fresh page at the class-board address and keeps it in page.
        page = Page::initWithUrl(std::string(kAppPage));
        show(page);
        // Scripts from the load are discarded, so later calls see only what they caused.
        takeScripts();
        return page;
    }

    // The page calls handlers, each with a callback id "cb<n>" of its own; returns the
    // answers delivered meanwhile.
    std::vector<Value> call(const std::vector<std::pair<std::string, Value>>& calls) {
        // All messages of one call go out in one queue, in the given order.
        Value queue = Value::array({});
        for (const auto& [name, data] : calls) {
            // ids is incremented before use, so the first message of a test is cb1 and lastId()
            // afterwards names the last message queued.
            Value message =
                Value::object({{"handlerName", name}, {"callbackId", "cb" + std::to_string(++ids)}});
            // A Nothing value leaves "data" out, so a handler receives the message without that
            // key.
            if (!data.isNothing()) message.set("data", data);
            queue.append(message);
        }
        // The queue text becomes the answer to the bridge's fetch script.
        pageQueues(queue);
        // A new address each time, so that the page-change check takes no signal for a load.
        engines[0]->client->engineShouldStartLoad({kSignal, kAppPage, ui::WebNavigationType::Other});
        // Running the loop lets the handlers' queued work run before the driver settles screens
        // they opened.
        loop.runUntilIdle();
        driver->settle();
        return answers();
    }
    std::vector<Value> call(const std::string& name, const Value& data = {}) { return call({{name, data}}); }
    // Answers and page-handler calls delivered since the last look.
    std::vector<Value> answers() {
        // Pending loop work runs first, so answers posted asynchronously are included.
        loop.runUntilIdle();
        return delivered(takeScripts());
    }
    // The answer text of a delivered answer, parsed.
    static Value parsed(const Value& message) {
        // responseData is JSON text; text that does not parse gives an empty Value.
        return foundation::json::parse(message["responseData"].stringValue()).valueOr(Value());
    }
    // Builds the object that parsed() is compared with: a status, and data only when given.
    static Value answer(const std::string& status, const Value& data = {}) {
        Value out = Value::object({{"status", status}});
        if (!data.isNothing()) out.set("data", data);
        return out;
    }
    std::string lastId() const { return "cb" + std::to_string(ids); }

    // Keyed by full address; tests add routes just before the calls that need them.
    std::map<std::string, net::HttpResponse> replies;
    std::shared_ptr<Page> page;
    // Shared by every call of one test, so ids never repeat.
    int ids = 0;
};

TEST_F(WebPageHandlers, EachHandlerLogsItsLineAndAnswersInItsForm) {
    open();
    // With location off, getLocation answers nothing at once, which is why its row expects no
    // answer.
    media::LocationServices::current().enabled = false;
    struct Row {
        std::string name;
        Value data;
        std::string log;
        std::optional<std::string> answer; // the text, when it answers at once
    };
    // The answers are pretty-printed JSON text with " : " separators. A post with an empty address
    // and a download with an empty file name fail, and stopVoice answers the bare text "1".
    const Row rows[] = {
        {"getVersion", {}, "checkVersion", "{\n  \"status\" : \"success\",\n  \"data\" : \"v1.1\"\n}"},
        {"chooseImage", {}, "testObjcCallback called: ", std::nullopt},
        {"startRecord", {}, "postWav called: ", std::nullopt},
        {"post", Value::object({{"url", ""}}), "postHandle called: ", "{\n  \"status\" : \"failed\"\n}"},
        {"playVoice", Value::object({{"path", ""}}), "playRecord called:", std::nullopt},
        {"stopVoice", {}, "stopRecord called:", "1"},
        {"previewImage", Value::object({{"urls", Value::array({"a"})}, {"current", "b"}}),
         "showPhotos called:", std::nullopt},
        {"getLocation", {}, "takeCoord called:", std::nullopt},
        {"getNetworkType",
         {},
         "checkNetWork called:",
         "{\n  \"status\" : \"success\",\n  \"data\" : \"0\"\n}"},
        {"scanQRCode", {}, "takeQcode called:", std::nullopt},
        {"makePhoneCall", Value::object({{"number", "10086"}}), "ringUp called:", std::nullopt},
        {"createMenu", Value::object({{"menus", Value::array({})}}), "createMenu called:", std::nullopt},
        {"dismissMenu", {}, "dismissMenu called:", std::nullopt},
        {"downloadFile", Value::object({{"fileName", ""}}),
         "downloadFile called: ", "{\n  \"status\" : \"failed\"\n}"},
        {"openUI", Value::object({{"ui", "dr.unknown"}}), "openUI called: ", std::nullopt},
    };
    // One row per registered handler, so adding a handler without a row fails here.
    ASSERT_EQ(std::size(rows), Page::handlerNames().size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Page::handlerNames()[i], row.name) << "registered in this order";
        // Logs are cleared so each row checks only the line that its own call wrote.
        logLines.clear();
        const auto delivered = call(row.name, row.data);
        // getVersion's line must match "checkVersion" whole; the other rows match by prefix.
        EXPECT_TRUE(row.name == "getVersion" ? logged("checkVersion") : loggedStartingWith(row.log));
        // Handlers that answer later, or never, deliver nothing from this call.
        ASSERT_EQ(delivered.size(), row.answer ? 1u : 0u);
        if (row.answer) {
            // responseData stays a string here; the whole message is compared, id included.
            EXPECT_EQ(delivered[0], Value::object({{"responseId", lastId()}, {"responseData", *row.answer}}));
        }
    }
    EXPECT_EQ(ui::Application::shared().telephoneURLs(), std::vector<std::string>{"tel://10086"});

    // A call without a name goes to the default handler; a name none has gets {}.
    pageQueues(Value::array({Value::object({{"data", "hi"}, {"callbackId", "d1"}})}));
    // Signalled directly because call() always sets handlerName, and this message needs none.
    engines[0]->client->engineShouldStartLoad({kSignal, kAppPage, ui::WebNavigationType::Other});
    auto other = answers();
    ASSERT_EQ(other.size(), 1u);
    // The default handler answers a fixed string.
    EXPECT_EQ(other[0]["responseData"], Value("Response for message from ObjC"));
    other = call("noSuchHandler");
    ASSERT_EQ(other.size(), 1u);
    // An unknown name gets an empty object, not a string.
    EXPECT_EQ(other[0]["responseData"], Value::object({}));
}

TEST_F(WebPageHandlers, NetworkTypeNamesEveryKindOfNetwork) {
    open();
    // A mobile network is the answer without "data".
    const std::pair<int, Value> cases[] = {{0, Value("0")}, {1, Value()}, {2, Value("2")}};
    for (const auto& [status, data] : cases) {
        // Status 0 answers "0", 2 answers "2", and 1 answers with no "data" key at all.
        user->connection().networkStatus = status;
        const auto delivered = call("getNetworkType");
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(parsed(delivered[0]), answer("success", data));
    }
}

TEST_F(WebPageHandlers, MakePhoneCallTakesOnlyATelephoneNumber) {
    open();
    // Spaces, a semicolon, another scheme, an empty number and a query are each refused, each with
    // a "ringUp refused" log line.
    for (const char* number : {"+86 10086", "10086;rm", "javascript:alert(1)", "", "12?x=1"}) {
        SCOPED_TRACE(number);
        call("makePhoneCall", Value::object({{"number", number}}));
        EXPECT_TRUE(loggedStartingWith("ringUp refused"));
    }
    // Digits with +, * and # pass, and the list holding only this URL shows that none of the
    // refused numbers was dialled.
    call("makePhoneCall", Value::object({{"number", "+86*10086#"}}));
    EXPECT_EQ(ui::Application::shared().telephoneURLs(), std::vector<std::string>{"tel://+86*10086#"});
}

TEST_F(WebPageHandlers, PreviewOpensOneBrowserAtTheCurrentPicture) {
    open();
    const std::string a = std::string(kSite) + "/banner/1.png";
    const std::string b = std::string(kSite) + "/banner/2.png";
    // Two addresses, with b given twice, and b named as current.
    call("previewImage", Value::object({{"urls", Value::array({b, a, b})}, {"current", b}}));
    const auto browsers = driver->findAll("PhotoBrowser");
    // The page must open exactly one browser for the call.
    ASSERT_EQ(browsers.size(), 1u) << "an address twice opens it once";
    auto browser = std::dynamic_pointer_cast<ui::PhotoBrowser>(browsers[0]);
    // The browser keeps all three entries, the repeated b included.
    ASSERT_EQ(browser->photos().size(), 3u);
    // The browser starts at the current picture b.
    EXPECT_EQ(browser->photos()[0].url, b);
}

// --- Position

TEST_F(WebPageHandlers, PositionAnswersWithItsTextsUntilThePageCloses) {
    // A fixed position whose formatting the authorized case checks below.
    auto& services = media::LocationServices::current();
    services.position = {39.9042, 116.4074, 1.5, 5};
    open();

    // With location off the call neither answers nor schedules updates.
    services.enabled = false;
    EXPECT_TRUE(call("getLocation").empty());
    loop.advance(core::seconds(3));
    EXPECT_TRUE(answers().empty()) << "services off: no updates";

    services.enabled = true;
    // The permission request is answered Denied, and the status keeps that answer.
    services.answer = media::LocationAuthorization::Denied;
    call("getLocation");
    loop.advance(core::seconds(3));
    EXPECT_TRUE(answers().empty()) << "denied: no updates";
    EXPECT_EQ(services.status, media::LocationAuthorization::Denied);

    // Once authorized, two seconds bring two updates.
    services.status = media::LocationAuthorization::AuthorizedWhenInUse;
    call("getLocation");
    const std::string id = lastId();
    loop.advance(core::seconds(2));
    const auto updates = answers();
    ASSERT_EQ(updates.size(), 2u);
    for (const auto& update : updates) {
        // Every update goes to the same call id; a location call keeps its callback for repeated
        // answers.
        EXPECT_EQ(update["responseId"], Value(id));
        const Value outer = parsed(update);
        EXPECT_EQ(outer["status"], Value("success"));
        // The data is JSON text inside the outer answer. Latitude and longitude are rounded to two
        // decimals (39.9042 becomes "39.90", 116.4074 becomes "116.41"), speed has six decimals,
        // and accuracy reads "10".
        EXPECT_EQ(
            foundation::json::parse(outer["data"].stringValue()).valueOr(Value()),
            Value::object(
                {{"latitude", "39.90"}, {"longitude", "116.41"}, {"speed", "1.500000"}, {"accuracy", "10"}}));
    }
    // The log keeps the latitude with six decimals.
    EXPECT_TRUE(logged("纬度:39.904200"));

    // Leaving the page ends the updates.
    nav->popViewController(false);
    // Popping the page must release its location manager.
    driver->settle();
    EXPECT_FALSE(page->locationManager());
}

// --- Each call its own answer

TEST_F(WebPageHandlers, EveryResultReachesTheCallThatAskedForIt) {
    // The album is filled with two photos before the page opens, so the pickers have assets to
    // choose.
    auto& album = media::PhotoLibrary::shared();
    ASSERT_TRUE(foundation::FileManager::createDirectories(album.folder()));
    // 1200 by 600 is wider than the 600-point limit checked below; 300 by 200 is not.
    for (const auto& [w, h] : {std::pair{1200, 600}, std::pair{300, 200}}) {
        auto image = graphics::Image::create(w, h, 1.0, graphics::Color::red());
        ASSERT_TRUE(album.save(*image->jpegData(0.95), "jpg"));
    }
    open();

    // Two photo calls, answered in the other order.
    call("chooseImage");
    const std::string first = lastId();
    // "从相册选择" chooses the album in the action sheet.
    ASSERT_TRUE(driver->pressAlertButton("从相册选择"));
    auto firstPicker = std::dynamic_pointer_cast<ui::ImagePickerController>(nav->presentedViewController());
    ASSERT_TRUE(firstPicker);
    // The first picker is dismissed but kept, and a pick on it later must still answer the first
    // call.
    firstPicker->dismissViewController(false);
    driver->settle();
    call("chooseImage");
    const std::string second = lastId();
    ASSERT_TRUE(driver->pressAlertButton("从相册选择"));
    auto secondPicker = std::dynamic_pointer_cast<ui::ImagePickerController>(nav->presentedViewController());
    ASSERT_TRUE(secondPicker);
    // The second call is answered first, which is why photos[0] carries the second id.
    secondPicker->pickAssetAtIndex(1);
    driver->settle();
    firstPicker->pickAssetAtIndex(0);
    driver->settle();
    const auto photos = answers();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0]["responseId"], Value(second));
    EXPECT_EQ(photos[1]["responseId"], Value(first));
    const std::string key0 = parsed(photos[0])["data"].stringValue();
    const std::string key1 = parsed(photos[1])["data"].stringValue();
    EXPECT_EQ(key0.rfind("dr://Documents/", 0), 0u);
    EXPECT_NE(key0, key1) << "two photos of one second keep their own keys";
    // key1 belongs to the first call's asset 0; the stored size of 600 by 300 is the 1200 by 600
    // photo halved.
    auto stored =
        graphics::Image::decode(*foundation::FileManager::readFile(*Page::pathOfLocalFileKey(key1)));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)->size(), (graphics::Size{600, 300})) << "at most 600 wide";

    // Position, then a scan: each answer to its own call.
    call("getLocation");
    const std::string located = lastId();
    call("scanQRCode");
    const std::string scanned = lastId();
    auto scan = std::dynamic_pointer_cast<VQSScanViewController>(nav->topViewController());
    ASSERT_TRUE(scan);
    // The scanner's completion is called directly with a text.
    scan->completionBlock()("0:ABC123");
    // The extra second lets location updates arrive in among the scan answer.
    loop.advance(core::seconds(1));
    const auto mixed = answers();
    ASSERT_FALSE(mixed.empty());
    for (const auto& message : mixed) {
        // Messages are told apart by their data, since scan and location answers can come in any
        // order.
        const bool isScan = parsed(message)["data"] == Value("0:ABC123");
        EXPECT_EQ(message["responseId"], Value(isScan ? scanned : located));
    }
    // A second completion must not produce a second scan answer.
    scan->completionBlock()("again");
    for (const auto& message : answers())
        EXPECT_EQ(message["responseId"], Value(located)) << "a scan call is answered once";
    // Leaving the scan screen ends this part before the menu and upload checks.
    nav->popViewController(false);
    driver->settle();

    // A menu holds no answer: the upload after it answers the upload.
    media::LocationServices::current().enabled = false;
    // The upload needs a route that answers with JSON.
    replies["http://127.0.0.1:8080/api/form"] = net::FakeHttpTransport::json(Value::object({{"ok", 1}}));
    // createMenu delivers no answer of its own, so the upload's answer must go to the upload's id.
    call("createMenu", Value::object({{"menus", Value::array({})}}));
    const auto uploaded =
        call("post", Value::object({{"url", "http://127.0.0.1:8080/api/form"}, {"data", Value::object({})}}));
    const std::string posted = lastId();
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0]["responseId"], Value(posted));
    // A JSON reply is passed back as the answer's data.
    EXPECT_EQ(parsed(uploaded[0]), answer("success", Value::object({{"ok", 1}})));
}

// A camera held over the code: the page hears of it once, and the camera goes off.
TEST_F(WebPageHandlers, AScanReadsTheCodeOnceThoughTheCameraKeepsShowingIt) {
    // The camera is fed frames that show a QR code of "0:13800000001".
    ASSERT_NO_FATAL_FAILURE(school::test::holdInFrontOfTheCamera(
        *school::test::frameWith(*school::test::qrCode("0:13800000001")), dataDir.file("film")));
    open();
    call("scanQRCode");
    auto scan = std::dynamic_pointer_cast<VQSScanViewController>(nav->topViewController());
    ASSERT_TRUE(scan);
    // Earlier sound requests are cleared, so the count below holds only this scan's.
    media::SystemSound::clearRequests();
    // Three seconds of frames keep showing the same code.
    driver->advance(3);
    const auto delivered = answers();
    ASSERT_EQ(delivered.size(), 1u);
    // The answer's data is the number without the "0:" in front of it.
    EXPECT_EQ(parsed(delivered[0]), answer("success", "13800000001"));
    EXPECT_EQ(media::SystemSound::requests().size(), 1u) << "one sound for one code";
    // After the first read the scanner stops.
    EXPECT_FALSE(scan->isScanning());
}

// "拍照" by the camera's state: none, refused, not asked yet (asked now, the user chooses again),
// allowed.
TEST_F(WebPageHandlers, TakingAPhotoAsksForTheCameraWhenNobodyHasBeenAsked) {
    open();
    auto& camera = media::Camera::shared();
    using Status = media::Camera::AuthorizationStatus;
    // Each attempt makes a new call and chooses "拍照" in the action sheet.
    auto takePhoto = [&] {
        call("chooseImage");
        EXPECT_TRUE(driver->pressAlertButton("拍照"));
        driver->settle();
    };
    auto picker = [&] {
        return std::dynamic_pointer_cast<ui::ImagePickerController>(nav->presentedViewController());
    };

    // A camera source file that does not exist gives the "没有摄像头" alert.
    camera.setSource(dataDir.file("no-camera"));
    takePhoto();
    EXPECT_TRUE(driver->exists("'没有摄像头'"));
    // The alert is closed before the next attempt.
    driver->pressAlertButton(0);

    // A real picture file as the source, so the camera exists and only its authorization varies.
    const std::string picture = dataDir.file("seen.png");
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(
        picture, *graphics::Image::create(64, 48, 1.0, graphics::Color::blue())->pngData()));
    camera.setSource(picture);
    // When the camera is refused, an alert is shown and no picker opens.
    camera.setAuthorizationStatus(Status::Denied);
    takePhoto();
    EXPECT_TRUE(driver->exists("'无法使用相机'"));
    driver->pressAlertButton(0);
    EXPECT_FALSE(picker());

    // When nobody has been asked yet, this attempt asks, and in this setup the answer is a grant.
    camera.setAuthorizationStatus(Status::NotDetermined);
    takePhoto();
    EXPECT_EQ(camera.authorizationStatus(), Status::Authorized) << "asked";
    EXPECT_TRUE(logged("Granted access to camera"));
    // The grant opens nothing and shows no alert; the user has to choose again.
    EXPECT_FALSE(picker()) << "nothing opens until the user chooses again";
    EXPECT_FALSE(driver->hasAlert());

    // With the camera authorized, the next attempt opens a camera picker.
    takePhoto();
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->sourceType(), ui::ImagePickerSourceType::Camera);
}

// --- Menus

TEST_F(WebPageHandlers, MenusShowAsTheirEntriesAndCallTheirHandlers) {
    open();
    // The menu shows as the page's right bar button item, or there is none.
    auto item = [&] { return page->navigationItem()->rightBarButtonItem(); };
    auto menu = [](std::vector<std::pair<std::string, std::string>> entries) {
        Value menus = Value::array({});
        for (const auto& [title, method] : entries)
            menus.append(Value::object({{"title", title}, {"method", method}}));
        return Value::object({{"menus", menus}});
    };
    // Names of the page's handlers that the native side called since the last look.
    auto pageCalls = [&] {
        std::vector<std::string> names;
        for (const auto& message : answers())
            names.push_back(message["handlerName"].stringValue());
        return names;
    };

    // An empty menu list leaves no bar item.
    call("createMenu", menu({}));
    EXPECT_FALSE(item());

    const std::string longTitle = "查看本学期全部作业与老师的批改意见";
    // A single entry becomes a plain titled item; the long title is kept whole.
    call("createMenu", menu({{longTitle, "onMenuLong"}}));
    ASSERT_TRUE(item());
    EXPECT_EQ(item()->title(), longTitle);
    item()->press();
    EXPECT_EQ(pageCalls(), std::vector<std::string>{"onMenuLong"});

    // More than one entry becomes a custom view that opens a popup menu.
    call("createMenu", menu({{"分享", "onShareA"}, {"分享", "onShareB"}, {"收藏", "onKeep"}}));
    ASSERT_TRUE(item() && item()->customView());
    ASSERT_TRUE(driver->tap(item()->customView()));
    auto popup = ui::PopupMenu::shownIn(*window);
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->items().size(), 3u);
    // Index 1 is the second "分享", yet the first entry's method runs, so entries are matched by
    // title.
    popup->chooseItemAtIndex(1);
    driver->settle();
    EXPECT_EQ(pageCalls(), std::vector<std::string>{"onShareA"}) << "equal titles call the first entry's";
    ASSERT_TRUE(driver->tap(item()->customView()));
    ui::PopupMenu::shownIn(*window)->chooseItemAtIndex(2);
    EXPECT_EQ(pageCalls(), std::vector<std::string>{"onKeep"});

    // dismissMenu removes the bar item again.
    call("dismissMenu");
    EXPECT_FALSE(item());
}

// --- Uploads and downloads

TEST_F(WebPageHandlers, PostSendsFieldsAndTypedFilesWithCredentialsOnlyToTheServicesOrigins) {
    open();
    const std::string documents = foundation::Paths::documentsDirectory();
    ASSERT_TRUE(foundation::FileManager::createDirectories(documents));
    // Writes a file into the documents folder and returns the key that the page hands out for it.
    auto keyOf = [&](const std::string& name, const std::string& bytes) {
        const std::string path = documents + "/" + name;
        EXPECT_TRUE(foundation::FileManager::writeFileAtomically(path, bytes));
        return Page::makeLocalFileKey(path);
    };
    const std::string photo = keyOf("a.jpg", "jpeg bytes");
    const std::string picture = keyOf("b.png", "png bytes");
    const std::string voice = keyOf("c.amr", "#!AMR\n");
    const std::string other = keyOf("d.txt", "text");
    // One text field and a file list that also holds an empty key, a .txt file and a key to a file
    // that does not exist.
    const Value form = Value::object({
        {"note", Value::object({{"type", "text"}, {"value", "今天的作业"}})},
        {"files",
         Value::object({{"type", "file"},
                        {"value", Value::array({photo, "", picture, voice, other, "dr://Documents/x"})}})},
    });
    const std::string fileServer = "http://127.0.0.1:8999/page-upload";
    const std::string site = "http://127.0.0.1:8080/api/form";
    const std::string elsewhere = "http://127.0.0.2:8080/api/form";
    replies[fileServer] = net::FakeHttpTransport::jsonText("not json");
    replies[site] = net::FakeHttpTransport::json(Value::object({{"ok", 1}}));
    replies[elsewhere] = net::FakeHttpTransport::transportFailure("refused");

    // A reply that is not JSON still counts as success, with no data.
    EXPECT_EQ(parsed(call("post", Value::object({{"url", fileServer}, {"data", form}}))[0]),
              answer("success"));
    // A JSON reply comes back as the answer's data.
    EXPECT_EQ(parsed(call("post", Value::object({{"url", site}, {"data", form}}))[0]),
              answer("success", Value::object({{"ok", 1}})));
    // A transport failure answers "failed".
    EXPECT_EQ(parsed(call("post", Value::object({{"url", elsewhere}, {"data", form}}))[0]), answer("failed"));

    // All three posts were sent, including the one to the other origin.
    ASSERT_EQ(http->requests().size(), 3u);
    for (const auto& request : http->requests()) {
        SCOPED_TRACE(request.url);
        ASSERT_TRUE(request.form);
        EXPECT_EQ(request.form->fields,
                  (std::vector<std::pair<std::string, std::string>>{{"note", "今天的作业"}}));
        // The first file plus the others give three parts: the empty key, the .txt file and the
        // missing file are all dropped.
        std::vector<net::MultipartFile> parts{*request.form->file};
        parts.insert(parts.end(), request.form->moreFiles.begin(), request.form->moreFiles.end());
        ASSERT_EQ(parts.size(), 3u);
        // Both pictures go as upload.jpg typed image/png; the AMR goes as upload.amr typed
        // audio/amr.
        const std::tuple<std::string, std::string, std::string> expected[] = {
            {"upload.jpg", "image/png", "jpeg bytes"},
            {"upload.jpg", "image/png", "png bytes"},
            {"upload.amr", "audio/amr", "#!AMR\n"}};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].fieldName, "files");
            EXPECT_EQ(parts[i].fileName, std::get<0>(expected[i]));
            EXPECT_EQ(parts[i].contentType, std::get<1>(expected[i]));
            EXPECT_EQ(std::string(parts[i].bytes.begin(), parts[i].bytes.end()), std::get<2>(expected[i]));
        }
        // The Authorization header goes only to the configured origins, never to 127.0.0.2.
        const bool credentials = net::headerValue(request.options.headers, "Authorization").has_value();
        EXPECT_EQ(credentials, request.url != elsewhere);
    }

    // Another session's keys name nothing.
    user->clearForLogout();
    // After a log-out, a key handed out earlier resolves to no path.
    EXPECT_FALSE(Page::pathOfLocalFileKey(photo));
}

TEST_F(WebPageHandlers, DownloadRefusesNamesOutsideTheDocumentsAndLeavesNothingWhenCut) {
    open();
    const std::string source = "http://127.0.0.1:8999/notice.pdf";
    // Path climbing, separators, an empty name, a backslash, "..", and names such as Library, tmp
    // and TMP (in either case) are all refused.
    for (const char* name : {"../x", "a/b", "", "a\\b", "..", "Library", "tmp", "TMP"}) {
        SCOPED_TRACE(name);
        const auto refused = call("downloadFile", Value::object({{"fileName", name}, {"filePath", source}}));
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(parsed(refused[0]), answer("failed"));
    }
    // A refused name sends no request at all.
    EXPECT_TRUE(http->requests().empty());

    const std::string documents = foundation::Paths::documentsDirectory();
    const std::string target = documents + "/notice.pdf";
    // Cut off, and larger than a download may be: nothing lands in the documents, not even while
    // it comes (a download the program's end cuts would stay there).
    net::HttpResponse whole;
    whole.status = 200;
    // One byte over the largest download allowed.
    whole.body = std::string(Page::kLargestDownloadBytes + 1, 'x');
    replies[source] = net::FakeHttpTransport::transportFailure("connection reset");
    for (int i = 0; i < 2; ++i) {
        const auto cut =
            call("downloadFile", Value::object({{"fileName", "notice.pdf"}, {"filePath", source}}));
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(parsed(cut[0]), answer("failed"));
        // The download is written outside the documents folder first.
        EXPECT_EQ(http->requests().back().downloadPath.rfind(documents + "/", 0), std::string::npos);
        // If the folder cannot be listed, the "?" fallback makes this check fail instead of
        // passing.
        EXPECT_TRUE(foundation::FileManager::contentsOfDirectory(documents).valueOr({"?"}).empty());
        replies[source] = whole;
    }

    // A small body that is under the limit.
    whole.body = "%PDF-1.4";
    replies[source] = whole;
    const auto saved =
        call("downloadFile", Value::object({{"fileName", "notice.pdf"}, {"filePath", source}}));
    ASSERT_EQ(saved.size(), 1u);
    // The answer's data is the full saved path.
    EXPECT_EQ(parsed(saved[0]), answer("success", target));
    EXPECT_EQ(foundation::FileManager::readTextFile(target).valueOr(""), "%PDF-1.4");
    // The file server is a configured origin, so the download carries credentials.
    EXPECT_TRUE(net::headerValue(http->requests().back().options.headers, "Authorization"));
}

// --- Voice

TEST_F(WebPageHandlers, ARecordingUnderASecondGivesNothingALongerOneAKey) {
    // The microphone is a tone source, so recordings have sound.
    media::AudioDevices::current().input = [] { return std::make_unique<media::ToneSource>(); };
    open();
    // Just under and just over one second.
    for (const double seconds : {0.9, 1.2}) {
        SCOPED_TRACE(seconds);
        call("startRecord");
        // Recording starts only after the start delay.
        loop.advance(core::seconds(Page::kRecordStartDelay));
        ASSERT_TRUE(page->recordOverlay()->superview()) << "the overlay shows";
        ASSERT_TRUE(page->isRecording());
        loop.advance(core::seconds(seconds));
        if (seconds > 1) {
            // The clock shows whole seconds, so 1.2 seconds reads 1".
            EXPECT_EQ(page->recordClock()->text(), "1\"");
        }
        // "确定" ends the recording and hides the overlay.
        ASSERT_TRUE(driver->tap("'确定'"));
        EXPECT_FALSE(page->recordOverlay()->superview());
        const auto delivered = answers();
        if (seconds < 1) {
            // Under a second, nothing is answered.
            EXPECT_TRUE(delivered.empty());
            continue;
        }
        ASSERT_EQ(delivered.size(), 1u);
        // The key resolves to a file that starts with the AMR header.
        const auto path = Page::pathOfLocalFileKey(parsed(delivered[0])["data"].stringValue());
        ASSERT_TRUE(path);
        EXPECT_EQ(foundation::FileManager::readTextFile(*path).valueOr("").rfind("#!AMR\n", 0), 0u);
    }
    // No length ends a recording: one of ten minutes is recorded whole and answered.
    call("startRecord");
    // 600.5 seconds after the start delay, the recording is still running.
    loop.advance(core::seconds(Page::kRecordStartDelay + 600.5));
    ASSERT_TRUE(page->isRecording());
    EXPECT_EQ(page->recordClock()->text(), "600\"");
    ASSERT_TRUE(driver->tap("'确定'"));
    const auto delivered = answers();
    ASSERT_EQ(delivered.size(), 1u);
    const auto path = Page::pathOfLocalFileKey(parsed(delivered[0])["data"].stringValue());
    ASSERT_TRUE(path);
    // The saved file's length must come out at 600 seconds, within one second either way.
    const auto seconds =
        media::AmrConverter::durationOf(foundation::FileManager::readTextFile(*path).valueOr(""));
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 600, 1);
}

// An AMR file of whole frames of one type: 12.2 kbit/s speech (31 bytes each) or "no data"
// (none), each 20 ms long.
std::string amrFrames(std::size_t count, bool speech = true) {
    // A speech frame is 32 bytes (1 + 31) and a no-data frame is 1 byte, at 50 frames a second.
    const std::string frame =
        speech ? std::string(1, '\x3c') + std::string(31, '\0') : std::string(1, '\x7c');
    // Every file starts with the AMR header.
    std::string out = "#!AMR\n";
    for (std::size_t i = 0; i < count; ++i)
        out += frame;
    return out;
}

TEST_F(WebPageHandlers, APageVoicePlaysWithItsStartAndEndCallsAndItsFilesStayUntilTheLogOut) {
    // A voice of ten minutes.
    const std::string amr = amrFrames(10 * 60 * 50);
    // Each address is routed to a different reply below.
    const std::string voice = "http://127.0.0.1:8999/voice.amr";
    const std::string cut = "http://127.0.0.1:8999/cut.amr";
    const std::string typedAmr = "http://127.0.0.1:8999/typed.amr";
    const std::string bomb = "http://127.0.0.1:8999/bomb.amr";
    const std::string huge = "http://127.0.0.1:8999/huge.amr";
    net::HttpResponse whole;
    whole.status = 200;
    // The voice that plays is sent as application/octet-stream.
    whole.headers = {{"Content-Type", "application/octet-stream"}};
    whole.body = amr;
    replies[voice] = whole;
    // The same bytes typed audio/amr are among the refused answers.
    whole.headers = {{"Content-Type", "audio/amr"}};
    replies[typedAmr] = whole;
    whole.headers = {{"Content-Type", "application/octet-stream"}};
    // Seven bytes short, so the file ends partway through a frame.
    whole.body = amr.substr(0, amr.size() - 7);
    replies[cut] = whole;
    // Small, but hours of sound once decoded; and longer than the longest voice.
    whole.body = amrFrames(6 * 3600 * 50, false);
    // 6 × 3600 × 50 = 1,080,000 one-byte frames: about a megabyte, but six hours of sound.
    replies[bomb] = whole;
    // 31 × 60 × 50 = 93,000 speech frames, 31 minutes, longer than ten.
    whole.body = amrFrames(31 * 60 * 50);
    replies[huge] = whole;
    open();

    // Pairs each handler the native side called on the page with its data parsed from JSON text.
    auto pageCalls = [&](const std::vector<Value>& delivered) {
        std::vector<std::pair<std::string, Value>> out;
        for (const auto& message : delivered)
            out.emplace_back(message["handlerName"].stringValue(),
                             foundation::json::parse(message["data"].stringValue()).valueOr(Value()));
        return out;
    };
    auto calls = pageCalls(call(
        "playVoice", Value::object({{"path", voice}, {"startMethod", "onStart"}, {"endMethod", "onEnd"}})));
    ASSERT_EQ(calls.size(), 1u);
    // onStart reports success together with the voice's address.
    EXPECT_EQ(calls[0], (std::pair<std::string, Value>{"onStart", answer("success", voice)}));
    ASSERT_TRUE(page->player() && page->player()->isPlaying());
    // Playing turns on the speaker override and proximity monitoring.
    EXPECT_TRUE(media::AudioDevices::current().speakerOverride);
    EXPECT_TRUE(media::AudioDevices::current().proximityMonitoringEnabled);

    // Another page's change leaves this one playing; its end calls the page.
    // (a page under another tab: its view loaded, not on this stack)
    auto other = Page::initWithUrl(std::string(kAppPage));
    // The other page's view is loaded but the page is never pushed.
    other->view();
    other->viewDidLoad();
    loop.runUntilIdle();
    // The other page's web view sends the notification, and this page's player keeps going.
    foundation::NotificationCenter::defaultCenter().post("stopPlay", {}, {}, other->webView().get());
    EXPECT_TRUE(page->player() && page->player()->isPlaying());
    // After 599 seconds the ten-minute voice is still playing.
    loop.advance(core::seconds(599));
    EXPECT_TRUE(answers().empty()) << "ten minutes play whole";
    // At 601 seconds the end has passed and onEnd is called.
    loop.advance(core::seconds(2));
    calls = pageCalls(answers());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<std::string, Value>{"onEnd", answer("success", voice)}));
    // Proximity monitoring goes off at the end.
    EXPECT_FALSE(media::AudioDevices::current().proximityMonitoringEnabled);

    // A truncated file, one that would decode into hours, one longer than the longest voice
    // and an answer of a type the download does not take are refused before decoding.
    for (const std::string& refused : {cut, bomb, huge, typedAmr}) {
        // Each address is refused in the same way.
        SCOPED_TRACE(refused);
        calls = pageCalls(
            call("playVoice",
                 Value::object({{"path", refused}, {"startMethod", "onStart"}, {"endMethod", "onEnd"}})));
        ASSERT_EQ(calls.size(), 1u);
        // onStart reports failure together with the refused address.
        EXPECT_EQ(calls[0], (std::pair<std::string, Value>{"onStart", answer("failed", refused)}));
        // No player is left after a refusal.
        EXPECT_FALSE(page->player());
    }

    // stopVoice answers "1" even with no player.
    const auto stopped = call("stopVoice");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0]["responseData"], Value("1"));

    // The voice files stay when the page closes (a page opened later may send a recording)
    // and go at the log-out.
    const std::string folder = user->paths().dbDir;
    // Lists only the voice files in the user's data folder.
    auto files = [&] {
        std::vector<std::string> out;
        for (const auto& name : foundation::FileManager::contentsOfDirectory(folder).valueOr({}))
            if (name.ends_with(".amr") || name.ends_with(".wav")) out.push_back(name);
        return out;
    };
    // The played voice leaves two files, one AMR and one WAV; the refused ones leave none.
    EXPECT_EQ(files().size(), 2u) << "the voice played, as AMR and WAV; nothing of the refused ones";
    // Closing the page and dropping it keeps both files.
    close();
    page.reset();
    EXPECT_EQ(files().size(), 2u);
    // The log-out removes them.
    user->clearForLogout();
    EXPECT_TRUE(files().empty());
}

TEST_F(WebPageHandlers, APageVoiceBeforeALogInFailsForWantOfAFolderToKeepItIn) {
    // No user's folder yet: the voice would go to the file system's root.
    user->paths().dbDir.clear();
    // The page opens with the user's data folder empty.
    open();
    const std::string voice = "http://127.0.0.1:8999/voice.amr";
    // No endMethod is given, and onStart still reports the failure.
    const auto delivered = call("playVoice", Value::object({{"path", voice}, {"startMethod", "onStart"}}));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0]["handlerName"], Value("onStart"));
    EXPECT_EQ(foundation::json::parse(delivered[0]["data"].stringValue()).valueOr(Value()),
              answer("failed", voice));
    // The voice was never requested.
    EXPECT_EQ(http->count("/voice.amr"), 0u) << "nothing downloaded";
}

// --- Native screens

TEST_F(WebPageHandlers, OpenUIOpensEachScreenThroughTheSeam) {
    open();
    // Records the native screens opened through the seam instead of showing them.
    auto& screens = recordScreens();
    struct Case {
        Value data;
        const char* opened;
        int utype;
    };
    // Each password-reset name sets its own utype (XS 4, JZ 1, JS 2). A person's uid works as a
    // number or as a string, and an unknown name opens nothing.
    const Case cases[] = {
        {Value::object({{"ui", "dr.findPasswordXS"}}), "passwordReset(4)", 4},
        {Value::object({{"ui", "dr.findPasswordJZ"}}), "passwordReset(1)", 1},
        {Value::object({{"ui", "dr.findPasswordJS"}}), "passwordReset(2)", 2},
        {Value::object({{"ui", "dr.viewPerson"}, {"data", Value::object({{"uid", 1001}})}}),
         "personCard(1001)", 0},
        {Value::object({{"ui", "dr.viewPerson"}, {"data", Value::object({{"uid", "2002"}})}}),
         "personCard(2002)", 0},
        {Value::object({{"ui", "dr.feedback"}}), "feedback()", 0},
        {Value::object({{"ui", "dr.unknown"}}), "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.describe());
        screens.clear();
        // regInfo is cleared so the utype check sees only this call's value.
        Util::getRegData()->regInfo = Value::object({});
        call("openUI", c.data);
        // A second passes on the clock before the recorded screen is checked.
        loop.advance(core::seconds(1));
        EXPECT_EQ(screens.last(), c.opened);
        // Only the password-reset cases set utype.
        if (c.utype) {
            EXPECT_EQ(Util::getRegData()->regInfo["utype"], Value(c.utype));
        }
    }
}

} // namespace
} // namespace web_test
