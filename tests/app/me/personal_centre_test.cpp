// The personal centre on the manual clock: rows by user type, the class from the person
// record, the photo sources, and the head picture's road from the picker to the profile.

#include "me/EditGenderViewController.h"
#include "me/EditNickViewControlle.h"
#include "me/EditXmViewController.h"
#include "me/editsjhmViewController.h"
#include "me/userCenterViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "tests/app/me/centre_fixture.h"

#include <random>

namespace me_test {
namespace {

using graphics::Color;
using graphics::Image;

// The fixture pushes a user centre over a plain screen, then offers helpers to read its table
// cells, find the presented photo picker, seed the album with a picture and decode the uploaded
// image.
class PersonalCentre : public CentreTest {
protected:
    void open(int utype) {
        // utype is set before the centre is built, and the rows checked later depend on it.
        user->identity().utype = Value(utype);
        centre = std::make_shared<userCenterViewController>();
        // Pushed over the "me" tab's place, so that the user can leave it.
        show(std::make_shared<ui::ViewController>());
        nav->pushViewController(centre, false);
        driver->settle();
    }
    // Which of the centre's screens is on top, "" for the centre itself.
    std::string topScreen() const {
        // Casts the top screen to each editor class in turn. Any other screen that is not the
        // centre gives "another screen", so a stray push fails the comparison instead of matching
        // "".
        auto t = top();
        if (std::dynamic_pointer_cast<EditNickViewControlle>(t)) return "EditNickViewControlle";
        if (std::dynamic_pointer_cast<EditXmViewController>(t)) return "EditXmViewController";
        if (std::dynamic_pointer_cast<EditGenderViewController>(t)) return "EditGenderViewController";
        if (std::dynamic_pointer_cast<editsjhmViewController>(t)) return "editsjhmViewController";
        return t == centre ? "" : "another screen";
    }
    std::shared_ptr<ui::TableViewCell> cell(int section, int row) {
        // Section 0 holds the head-picture row and section 1 the four info rows; section 2 is
        // expected to be empty.
        return centre->infoList()->cellForRowAtIndexPath({section, row});
    }
    std::string detail(int row) { return cell(1, row)->detailTextLabel()->text(); }
    // True when the row shows the disclosure arrow.
    bool arrow(int row) {
        return cell(1, row)->accessoryType() == ui::TableViewCellAccessoryType::DisclosureIndicator;
    }
    // Opens the head picture's sheet and picks a source.
    void choose(const std::string& source) {
        // Tapping the head row opens the source sheet, and the button is pressed by its title.
        // settle() lets the picker or the alert that follows appear.
        ASSERT_TRUE(driver->tap(cell(0, 0)));
        ASSERT_TRUE(driver->pressAlertButton(source));
        driver->settle();
    }
    std::shared_ptr<ui::ImagePickerController> picker() const {
        // Null when nothing, or something other than a picker, is presented.
        return std::dynamic_pointer_cast<ui::ImagePickerController>(nav->presentedViewController());
    }
    // A 400×200 picture in the album: red, then green in the middle square, then blue.
    void albumPicture() {
        const std::string folder = foundation::Paths::documentsDirectory() + "/Photos";
        ASSERT_TRUE(foundation::FileManager::createDirectories(folder));
        // The image starts all green. Pixels are stored row-major, 400 to a row. Only columns 0 to
        // 99 (red) and 300 to 399 (blue) are overwritten, which leaves the 200×200 square in
        // columns 100 to 299 green.
        auto image = Image::create(400, 200, 1.0, Color::rgb(0, 200, 0));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (x < 100 || x >= 300)
                    image->mutableData()[y * 400 + x] = x < 100 ? 0xFFFF0000u : 0xFF0000FFu;
        ASSERT_TRUE(foundation::FileManager::writeFileAtomically(folder + "/a.png", *image->pngData()));
        // The library is pointed at a folder that holds only this picture, so index 0 is it.
        media::PhotoLibrary::shared().setFolder(folder);
    }
    // Picks the album's picture; the upload is held.
    void pickFromAlbum() {
        albumPicture();
        // Held before picking, so tests can look at the upload request and then release it.
        http->hold("/upload");
        choose("从相册选择");
        ASSERT_TRUE(picker());
        EXPECT_TRUE(picker()->allowsEditing());
        picker()->pickAssetAtIndex(0);
        // The 0.5 s lets the picker's dismissal finish.
        driver->advance(0.5);
        EXPECT_FALSE(nav->presentedViewController()) << "the picker goes once a picture is picked";
    }
    // Returns the decoded file of the first form request, or null if there is none or its bytes do
    // not decode.
    std::shared_ptr<Image> uploadedImage() const {
        for (const auto& r : http->requests())
            if (r.form) return Image::decode(r.form->file->bytes).valueOr(nullptr);
        return nullptr;
    }

    std::shared_ptr<userCenterViewController> centre;
};

// The types 4, 5 and 6 show the class row in place of the phone row. Only types 1 and 5 get arrows
// and editors on full name and gender. The last row's arrow shows only for types 1 and 2. Type 4's
// last row opens nothing, yet 5 and 6 open the phone editor without an arrow.
TEST_F(PersonalCentre, RowsArrowsAndTapsFollowTheUserType) {
    // The person record never arrives, so a class row keeps its default.
    answer("/v2/GetWantUser", std::nullopt);
    const struct {
        int utype;
        const char* lastTitle;
        bool parentRows; // full name and gender: arrow and editor
        bool lastArrow;
        const char* lastOpens; // class name of the screen, "" for none
    } cases[] = {
        {1, "手机号码", true, true, "editsjhmViewController"},
        {2, "手机号码", false, true, "editsjhmViewController"},
        {4, "所在班级", false, false, ""},
        {5, "所在班级", true, false, "editsjhmViewController"},
        {6, "所在班级", false, false, "editsjhmViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utype);
        open(c.utype);
        EXPECT_EQ(centre->title(), "个人中心");
        EXPECT_EQ(centre->lists(),
                  (std::vector<std::string>{"头像", "昵称", "真实姓名", "性别", c.lastTitle}));
        EXPECT_EQ(centre->infoList()->numberOfRowsInSection(2), 0);
        EXPECT_TRUE(arrow(0));
        EXPECT_EQ(arrow(1), c.parentRows);
        EXPECT_EQ(arrow(2), c.parentRows);
        EXPECT_EQ(arrow(3), c.lastArrow);
        // 4, 5 and 6 have the 4 bit set, so their class row shows "无" with no record. Types 1 and
        // 2 show the session's phone number.
        EXPECT_EQ(detail(3), c.utype & 4 ? "无" : "13900000001");

        const std::pair<int, std::string> taps[] = {{0, "EditNickViewControlle"},
                                                    {1, c.parentRows ? "EditXmViewController" : ""},
                                                    {2, c.parentRows ? "EditGenderViewController" : ""},
                                                    {3, c.lastOpens}};
        // An empty name means the tap must leave the centre on top.
        for (const auto& [row, opens] : taps) {
            SCOPED_TRACE(row);
            ASSERT_TRUE(driver->tap(cell(1, row)));
            finishTransition();
            EXPECT_EQ(topScreen(), opens);
            // Pops only when something was pushed, so the next tap starts from the centre.
            if (top() != centre) nav->popViewController(false);
            driver->settle();
        }
    }
}

// The centre's plain bar is its own: the screen under it and the editors over it keep the
// stack's look (white title and buttons over the bar's picture), which would not show on the
// plain light bar.
TEST_F(PersonalCentre, ThePlainBarIsTheCentresAlone) {
    answer("/v2/GetWantUser", std::nullopt);
    show(std::make_shared<ui::ViewController>());
    const auto& bar = *nav->navigationBar();
    // Compares the bar's picture, title colour and tint together.
    const auto look = [&bar] { return std::tuple{bar.backgroundImage(), bar.titleColor(), bar.tintColor()}; };
    const auto stackLook = look();
    ASSERT_TRUE(std::get<0>(stackLook)) << "the stack's bar has its picture";
    // The plain look: no picture, a black title and a tint of rgb(0, 122, 255).
    const auto plain = std::tuple{std::shared_ptr<Image>(), Color::black(), Color::rgb(0, 122, 255)};

    centre = std::make_shared<userCenterViewController>();
    // The push and the pops are animated and each one is finished before the look is read, so the
    // look is checked once each transition is over.
    nav->pushViewController(centre, true);
    finishTransition();
    EXPECT_EQ(look(), plain);
    ASSERT_TRUE(driver->tap(cell(1, 0)));
    finishTransition();
    ASSERT_EQ(topScreen(), "EditNickViewControlle");
    EXPECT_EQ(look(), stackLook) << "the editor's white 确定 shows on the stack's bar";
    nav->popViewController(true);
    finishTransition();
    EXPECT_EQ(look(), plain);
    nav->popViewController(true);
    finishTransition();
    EXPECT_EQ(look(), stackLook) << "the screen under the centre has its bar back";
}

TEST_F(PersonalCentre, DetailsComeFromTheSessionAndEditorsGetTheCurrentValues) {
    answer("/v2/GetWantUser", std::nullopt);
    // Empty strings make the rows fall back to "未设置".
    user->identity().nickname = "";
    user->identity().xm = "";
    user->identity().sjhm = "";
    // "1" and "2" get a name, "0" and any other unknown code an empty detail, and an empty code
    // "未设置".
    const std::pair<const char*, const char*> genders[] = {
        {"1", "男"}, {"2", "女"}, {"0", ""}, {"x", ""}, {"", "未设置"}};
    for (const auto& [xbm, shown] : genders) {
        user->identity().xbm = xbm;
        // A new centre is built for each code, so the row shows the code that was current when it
        // was built.
        open(1);
        EXPECT_EQ(detail(2), shown) << xbm;
    }
    EXPECT_EQ(detail(0), "未设置");
    EXPECT_EQ(detail(1), "未设置");
    EXPECT_EQ(detail(3), "未设置");
    // The head-picture row has no detail text.
    EXPECT_TRUE(cell(0, 0)->detailTextLabel()->text().empty());

    // Without a nickname the editor starts from the full name.
    user->identity().xm = "刘洋";
    ASSERT_TRUE(driver->tap(cell(1, 0)));
    finishTransition();
    auto fromName = std::dynamic_pointer_cast<EditNickViewControlle>(top());
    ASSERT_TRUE(fromName);
    EXPECT_EQ(fromName->textField()->text(), "刘洋");
    nav->popViewController(false);

    user->identity().nickname = "洋洋妈";
    user->identity().xbm = "2";
    // After this post the rows show the new nickname and gender.
    center().post("editInfoReloadData");
    EXPECT_EQ(detail(0), "洋洋妈") << "an editor's notification redraws the rows";
    EXPECT_EQ(detail(2), "女");
    ASSERT_TRUE(driver->tap(cell(1, 0)));
    finishTransition();
    auto nick = std::dynamic_pointer_cast<EditNickViewControlle>(top());
    ASSERT_TRUE(nick);
    EXPECT_EQ(nick->title(), "昵称");
    EXPECT_EQ(nick->textField()->text(), "洋洋妈");
    nav->popViewController(false);
    ASSERT_TRUE(driver->tap(cell(1, 2)));
    finishTransition();
    auto gender = std::dynamic_pointer_cast<EditGenderViewController>(top());
    ASSERT_TRUE(gender);
    EXPECT_EQ(gender->title(), "选择性别");
    // Code "2" highlights img2 in the gender editor.
    EXPECT_TRUE(gender->img2()->isHighlighted());
}

// The class name is shown only when the record's utype is 4; the same record with utype 6 shows
// "无". err 1, 2 and 3 each raise an alert, while other err values, a failure and network status 0
// show nothing.
TEST_F(PersonalCentre, ThePersonRecordGivesOnlyTheClassName) {
    const std::string student =
        R"({"err":0,"data":{"uid":2001,"info":{"utype":4,"xs":{"bj":{"bjmc":"三年级一班"}}}}})";
    const std::string teacher =
        R"({"err":0,"data":{"uid":2001,"info":{"utype":6,"xs":{"bj":{"bjmc":"三年级一班"}}}}})";
    const struct {
        std::optional<std::string> answer;
        int network;
        const char* shown;
        const char* alert;
    } cases[] = {
        {student, 2, "三年级一班", ""},
        {teacher, 2, "无", ""},
        {R"({"err":1})", 2, "无", "用户不存在|"},
        {R"({"err":2})", 2, "无", "无权限|"},
        {R"({"err":3})", 2, "无", "无此身份|"},
        {R"({"err":7})", 2, "无", ""},
        {std::nullopt, 2, "无", ""},
        {student, 0, "无", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("failure"));
        answer("/v2/GetWantUser", c.answer);
        http->clearRequests();
        user->connection().networkStatus = c.network;
        http->hold("/v2/GetWantUser");
        // Type 4, so that row 3 is the class row.
        open(4);
        EXPECT_EQ(detail(3), "无") << "until the record has come";
        http->release();
        driver->settle();
        EXPECT_EQ(detail(3), c.shown);
        EXPECT_EQ(alertText(), c.alert);
        if (*c.alert) {
            EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"确定"});
            ASSERT_TRUE(driver->pressAlertButton(0));
        }
        if (c.network == 0) {
            // With network status 0 no request is made at all.
            EXPECT_TRUE(posts().empty());
        } else {
            // The request asks for uid 2001 and carries the ssid.
            EXPECT_EQ(http->bodies("/v2/GetWantUser"),
                      std::vector<Value>{
                          Value::object({{"ssid", kSsid}, {"data", Value::object({{"uid", 2001}})}})});
        }
    }
    // The ssid is never logged.
    EXPECT_FALSE(anyLogContains(kSsid));
}

TEST_F(PersonalCentre, PhotoSourcesAskTheCameraAndTheAlbum) {
    answer("/v2/GetWantUser", std::nullopt);
    open(1);
    ASSERT_TRUE(driver->tap(cell(0, 0)));
    auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(ui::AlertPanel::frontmost(*window));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"拍照", "从相册选择", "取消"}));
    // Every button in the source sheet is red.
    for (const auto& button : sheet->buttons())
        EXPECT_EQ(button->currentTitleColor(), Color::red());
    ASSERT_TRUE(driver->pressAlertButton("取消"));
    driver->settle();
    EXPECT_FALSE(nav->presentedViewController());

    // An 8×8 red picture that serves as the camera's source.
    const std::string cameraPicture = foundation::Paths::documentsDirectory() + "/frame.png";
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(
        cameraPicture, *Image::create(8, 8, 1.0, Color::red())->pngData()));
    using Status = media::Camera::AuthorizationStatus;
    const struct {
        bool camera;
        Status status;
        const char* alert;
        bool picker;
    } cases[] = {
        {false, Status::Authorized, "错误|没有摄像头", false},
        {true, Status::Denied, "无法使用相机|请在设备的\"设置-隐私-相机\"中允许访问相机。", false},
        {true, Status::Restricted, "无法使用相机|请在设备的\"设置-隐私-相机\"中允许访问相机。", false},
        {true, Status::NotDetermined, "", false},
        {true, Status::Authorized, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        // The camera counts as present only when its source file exists; the "no-camera" path is
        // never written.
        media::Camera::shared().setSource(c.camera ? cameraPicture : dataDir.path() + "/no-camera");
        media::Camera::shared().setAuthorizationStatus(c.status);
        choose("拍照");
        EXPECT_EQ(alertText(), c.alert);
        if (*c.alert) {
            ASSERT_TRUE(driver->pressAlertButton("确定"));
        }
        ASSERT_EQ(bool(picker()), c.picker);
        if (c.picker) {
            EXPECT_EQ(picker()->sourceType(), ui::ImagePickerSourceType::Camera);
            // Cancelling closes the picker within 0.5 s and uploads nothing.
            picker()->cancel();
            driver->advance(0.5);
            EXPECT_FALSE(picker());
        }
    }
    EXPECT_EQ(http->count("/upload"), 0u) << "a cancelled picker sends nothing";

    // An album folder that does not exist gives the error. Once albumPicture() has filled the
    // album, the same choice opens the library picker.
    media::PhotoLibrary::shared().setFolder(dataDir.path() + "/no-album");
    choose("从相册选择");
    EXPECT_EQ(alertText(), "错误|无法打开相册");
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    albumPicture();
    choose("从相册选择");
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
}

// Both idioms send a 270×270 picture. The phone sends the green middle square, which editing crops
// out. The tablet sends the whole 400×200 picture, so its left edge comes out red.
TEST_F(PersonalCentre, APhoneSendsTheCroppedPictureATabletTheWholeOne) {
    answer("/v2/GetWantUser", std::nullopt);
    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        ui::Screen::main().setIdiom(tablet ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        http->clearRequests();
        open(1);
        pickFromAlbum();
        auto sent = uploadedImage();
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->pixelWidth(), 270);
        EXPECT_EQ(sent->pixelHeight(), 270);
        // The left edge: green of the middle square when cropped, red of the whole picture.
        const Color left = sent->pixelAt(3, 135);
        EXPECT_GT(tablet ? left.r : left.g, 0.6);
        EXPECT_LT(tablet ? left.g : left.r, 0.4);
        const auto& r = http->requests().back();
        ASSERT_TRUE(r.form);
        // The form fields go in this order, with the file under "filename".
        EXPECT_EQ(r.form->fields,
                  (std::vector<std::pair<std::string, std::string>>{{"location", "head"}, {"ssid", kSsid}}));
        EXPECT_EQ(r.form->file->fieldName, "filename");
        EXPECT_EQ(r.form->file->fileName, "file.png");
        http->release();
        driver->settle();
    }
    // Puts the phone idiom back so later tests start from it.
    ui::Screen::main().setIdiom(ui::UserInterfaceIdiom::Phone);
}

// headJpeg lowers the quality by 0.1 until the data fits the limit. White fits at 1.0 with the
// default limit. A 1-byte limit never fits, and the quality stops after nine steps. A limit
// halfway between the 0.7 and 0.8 sizes fails at 0.9 and 0.8, then fits at 0.7.
TEST_F(PersonalCentre, TheJpegQualityFallsUntilTheDataFits) {
    // Noise compresses badly, so that each step gives a smaller encoding than the last.
    auto noise = Image::create(270, 270);
    // A fixed seed keeps the noise, and so the encoded sizes, the same on every run.
    std::mt19937 random(42);
    for (int i = 0; i < 270 * 270; ++i)
        noise->mutableData()[i] = 0xFF000000u | (random() & 0xFFFFFFu);
    auto flat = Image::create(270, 270, 1.0, Color::white());
    auto at = [](const Image& image, double quality) { return *image.jpegData(quality); };
    // Built by repeated subtraction, like the 0.7 below, rather than from the literal 0.1, whose
    // double value can differ in the last bits.
    double lowest = 1.0;
    for (int i = 0; i < 9; ++i)
        lowest += -0.1;
    EXPECT_EQ(userCenterViewController::headJpeg(*flat), at(*flat, 1.0)) << "a picture that fits goes at 1.0";
    EXPECT_EQ(userCenterViewController::headJpeg(*noise, 1), at(*noise, lowest))
        << "one that never fits goes at about 0.1, however large";
    const std::size_t between = (at(*noise, 0.7).size() + at(*noise, 0.8).size()) / 2;
    EXPECT_EQ(userCenterViewController::headJpeg(*noise, between), at(*noise, 1.0 - 0.1 - 0.1 - 0.1));
}

// Only state 0 together with a nonempty key sends UpdateUser. That request carries the key as
// "icon" plus the session's phone number, nickname, full name and gender. UpdateUser is answered
// with a failure, so the session icon never changes and no alert shows.
TEST_F(PersonalCentre, AnUploadCountsOnlyWithStateZeroAndAKey) {
    answer("/v2/GetWantUser", std::nullopt);
    answer("/v2/UpdateUser", std::nullopt);
    const struct {
        std::optional<std::string> answer;
        bool profileSent;
    } cases[] = {
        {R"({"state":0,"key":"icon-new"})", true},
        {R"({"key":"icon-new"})", false},
        {R"({"state":0})", false},
        {R"({"state":0,"key":""})", false},
        {R"({"state":1,"key":"icon-new"})", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("failure"));
        answer("/upload", c.answer);
        http->clearRequests();
        open(1);
        pickFromAlbum();
        http->release();
        driver->settle();
        if (c.profileSent) {
            EXPECT_EQ(http->bodies("/v2/UpdateUser"),
                      std::vector<Value>{Value::object({{"ssid", kSsid},
                                                        {"data", Value::object({{"icon", "icon-new"},
                                                                                {"sjhm", "13900000001"},
                                                                                {"nick", "洋洋妈"},
                                                                                {"xm", "刘洋"},
                                                                                {"xbm", "1"}})}})});
        } else {
            EXPECT_EQ(http->count("/v2/UpdateUser"), 0u);
        }
        EXPECT_EQ(user->icon(), "icon-old");
        EXPECT_EQ(alertText(), "");
    }
}

// A refusal with err 5 raises a toast, and a transport failure raises none; both leave the icon
// unchanged and post nothing. An answer with no "err" then applies the new icon everywhere it is
// kept.
TEST_F(PersonalCentre, AStoredHeadPictureReachesTheSessionTheMapTheOwnPostsAndTheCircle) {
    answer("/v2/GetWantUser", std::nullopt);
    answer("/upload", R"({"state":0,"key":"icon-new"})");
    const std::optional<std::string> refusals[] = {R"({"err":5})", std::nullopt};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.value_or("failure"));
        answer("/v2/UpdateUser", refusal);
        open(1);
        pickFromAlbum();
        http->release();
        driver->settle();
        EXPECT_EQ(toastsOver(*centre->view()),
                  refusal ? std::vector<std::string>{"头像更换失败"} : std::vector<std::string>{});
        EXPECT_EQ(user->icon(), "icon-old");
        EXPECT_TRUE(posted.empty());
        // Moves the clock 2 s on before the next case opens a new centre.
        driver->advance(2);
    }

    // An answer without "err" counts as stored, and it is applied after the user has left.
    answer("/v2/UpdateUser", R"({})");
    open(1);
    // The centre first opens and leaves the nickname editor, so the picture is chosen from a
    // centre the user has come back to.
    ASSERT_TRUE(driver->tap(cell(1, 0)));
    finishTransition();
    nav->popViewController(false);
    http->clearRequests();
    pickFromAlbum();
    http->release();
    // The upload is released and UpdateUser is held, so the profile request is still running when
    // the centre is popped.
    http->hold("/v2/UpdateUser");
    driver->settle();
    ASSERT_EQ(http->count("/v2/UpdateUser"), 1u);
    nav->popViewController(false);
    driver->settle();
    std::weak_ptr<userCenterViewController> gone = centre;
    centre.reset();
    // The weak pointer stays alive after the last strong reference is dropped, so the running
    // request holds the centre.
    EXPECT_FALSE(gone.expired()) << "the running request keeps the screen";
    http->release();
    driver->settle();
    // Once the answer lands the icon key reaches the session, a 270-pixel image view, the chat
    // icon dictionary (in memory and in its file) and only uid 2001's Blog rows. One notification
    // is posted, and the key is logged without the ssid.
    EXPECT_EQ(user->icon(), "icon-new");
    auto shown = user->iconImageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 270);
    EXPECT_EQ(user->contacts().chatPersonIconDic["2001"].stringValue(), "icon-new");
    EXPECT_EQ(foundation::PropertyList::readFile(user->paths().chatPersonIconPath)
                  .valueOr(Value())["2001"]
                  .stringValue(),
              "icon-new");
    EXPECT_EQ(column("Blog", "icon"), (std::vector<std::string>{"2001=icon-new", "3001=icon-old"}));
    EXPECT_EQ(posted, std::vector<std::string>{"updataDatasourceNotification changIcon icon-new"});
    EXPECT_TRUE(loggedStartingWith("图片KEY：icon-new"));
    EXPECT_FALSE(anyLogContains(kSsid));
}

} // namespace
} // namespace me_test
