/*
 * Runs the compose page. viewDidLoad builds the text view, the picture grid and three audience
 * rows, and every later change (pictures picked, the page appearing) reflows through
 * initImageContentView and layoutPage. Pictures come from the camera picker or the album picker
 * offered by an action sheet. Each picture is stored in the image cache under an MD5 of a date
 * text, and its key is kept beside it, so m_imagesArr and m_imagesTempKey grow in step. On send,
 * newBlogWith builds a WFMessageBody, hands it to the deliver callback, writes the cache row and
 * turns off reloads of the shared LoadMessageModel.
 */
#include "circle/DeliverViewController.h"

#include "circle/LoadMessageModel.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/longconn/StringMd5.h"
#include "common/session/AppConfig.h"
#include "common/session/CurrentUser.h"
#include "common/storage/CircleCache.h"
#include "common/storage/DataPacker.h"
#include "platform/core/Log.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <chrono>

namespace school {

using foundation::Value;

namespace {

// Tick pictures of an audience row chosen and not chosen.
constexpr const char* kDeliverTicked = "range-5D.png";
constexpr const char* kDeliverUnticked = "range-5.png";
constexpr double kDeliverRowHeight = 44;

// Scale from a 320-point-wide screen: on a 375-point screen it is 375 / 320 ≈ 1.17, and every
// fixed size of the picture grid and text is multiplied by it.
double deliverScale() {
    return ui::Screen::main().size().width / 320;
}

// An alert with no delegate and a single button, which only dismisses it.
void deliverAlert(const std::string& title, const std::string& message, const std::string& button) {
    std::make_shared<ui::AlertView>(title, message, nullptr, button)->show();
}

// The text keepPicture hashes into a picture key; the format string decides which parts of the
// date take part.
std::string deliverTimeText(foundation::Date date) {
    return foundation::formatDate(date, "yyyymmddHHmmssSSS");
}

} // namespace

// --- Loading and sizes

void DeliverViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("发送消息");
    const ui::Color background = ui::Color::rgb(234, 234, 232);
    view()->setBackgroundColor(background);
    // Weak, so the closures handed to the buttons do not keep the page alive, and a tap after the
    // page is gone does nothing.
    std::weak_ptr<DeliverViewController> weak = sharedAs<DeliverViewController>();

    moreBtn = ui::Button::create(ui::ButtonType::Custom, {0, 0, 25, 25});
    moreBtn->setBackgroundImage(graphics::Image::named("ic_launch_white.png"));
    moreBtn->setTag(kSendTag);
    moreBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->sendClick();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(moreBtn));

    const ui::Rect bounds = view()->bounds();
    // The scroll view starts 64 points down and takes the rest of the view's height; the content
    // view and the audience rows scroll inside it.
    mainScrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 64, bounds.width(), bounds.height() - 64});
    mainScrollView->setBackgroundColor(background);
    view()->addSubview(mainScrollView);
    contentView = ui::View::create();
    contentView->setBackgroundColor(ui::Color::white());
    mainScrollView->addSubview(contentView);

    messageView = std::make_shared<ui::TextView>();
    messageView->setFont(ui::Font::systemFont(15));
    // The page receives its own text view's edits in textViewDidBeginEditing and
    // textViewDidChange.
    messageView->setDelegate(
        std::static_pointer_cast<ui::TextViewDelegate>(sharedAs<DeliverViewController>()));
    contentView->addSubview(messageView);
    placeholderLb = ui::Label::create();
    placeholderLb->setText("这一刻的想法...");
    placeholderLb->setFont(ui::Font::systemFont(15));
    placeholderLb->setTextColor(ui::Color::rgb(182, 178, 178));
    contentView->addSubview(placeholderLb);
    imageContentView = ui::View::create();
    contentView->addSubview(imageContentView);

    m_audienceView = ui::View::create();
    m_audienceView->setBackgroundColor(ui::Color::white());
    mainScrollView->addSubview(m_audienceView);
    // Each row ties a title to the members that receive its button and tick, and to the member
    // function its tap calls, so one loop builds all three rows.
    struct Row {
        const char* title;
        std::shared_ptr<ui::Button>* button;
        std::shared_ptr<ui::ImageView>* tick;
        void (DeliverViewController::*action)();
    };
    const Row rows[] = {{"家长可见", &parentButton, &parentImage, &DeliverViewController::parentBtn},
                        {"老师可见", &teacherButton, &teacherImage, &DeliverViewController::teacherBtn},
                        {"学生可见", &studentButton, &studentImage, &DeliverViewController::studentBtn}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Row i sits at i × 44 (0, 44, 88), which the 3 × 44 height of the audience view in
        // layoutPage relies on.
        const double y = static_cast<double>(i) * kDeliverRowHeight;
        auto button = ui::Button::create(ui::ButtonType::Custom, {0, y, bounds.width(), kDeliverRowHeight});
        button->setTitle(std::string(rows[i].title));
        button->setTitleColor(ui::Color::black());
        button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        button->setTitleEdgeInsets({0, 15, 0, 0});
        const auto action = rows[i].action;
        button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak, action] {
            // Calls the row's member function, through the pointer, on the page if it still
            // exists.
            if (auto self = weak.lock()) ((*self).*action)();
        });
        auto tick = ui::ImageView::create({bounds.width() - 35, y + 12, 20, 20});
        // Every row starts ticked, matching m_rangeArr {1, 2, 4} and the three flags set to true
        // below.
        tick->setImage(graphics::Image::named(kDeliverTicked));
        // Hairline separators between the rows.
        auto line = ui::View::create({0, y + kDeliverRowHeight - 0.5, bounds.width(), 0.5});
        line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
        m_audienceView->addSubview(button);
        m_audienceView->addSubview(tick);
        m_audienceView->addSubview(line);
        *rows[i].button = button;
        *rows[i].tick = tick;
    }

    // Audience codes 1, 2 and 4 stand for parents, teachers and students. A toggle erases a code
    // or appends it, so a code turned off and on again moves to the end.
    m_rangeArr = {1, 2, 4};
    m_imageCont = 0;
    m_parentFlag = m_teacherFlag = m_studentFlag = true;
    // Slot 0 while no picture is held; initImageContentView moves the button to slot m_imageCont.
    addImageBtn = ui::Button::create(ui::ButtonType::Custom, slotFrame(0, ui::Screen::main().size().width));
    addImageBtn->setBackgroundColor(ui::Color::clear());
    addImageBtn->setBackgroundImage(graphics::Image::named("addimg.png"));
    addImageBtn->setTag(kAddImageTag);
    addImageBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->addImage();
    });
    imageContentView->addSubview(addImageBtn);
    // Sizes the page before it first shows; viewWillAppear repeats this on each appearance.
    initImageContentView();
}

void DeliverViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    initImageContentView();
}

ui::Rect DeliverViewController::slotFrame(int slot, double screenWidth) {
    const double s = screenWidth / 320;
    // Four slots to a row on a 78-point pitch, each 67 square, all times the screen scale. Slot 5
    // on a 320-point screen: column 5 % 4 = 1 and row 5 / 4 = 1, so the slot starts at (78, 78).
    return {78 * s * (slot % 4), 78 * s * (slot / 4), 67 * s, 67 * s};
}

void DeliverViewController::initImageContentView() {
    if (!imageContentView) return;
    const double s = deliverScale();
    const std::size_t n = m_imagesArr.size();
    // The count decides the rows of slots, the add button included. Up to 3 pictures plus the
    // button fill one row of four, up to 7 fill two rows, and 8 or 9 need a third.
    if (n <= 3) {
        imageContentViewHeight = 67 * s;
        messageHeight = 120 * s;
        contentViewHeight = 214 * s;
    } else if (n <= 7) {
        imageContentViewHeight = 146 * s;
        contentViewHeight = 292 * s;
    } else {
        imageContentViewHeight = 225 * s;
        contentViewHeight = 370 * s;
    }
    // Only the first branch sets messageHeight; when the page starts with more than three pictures
    // this gives it the same 120 × s.
    if (messageHeight == 0) messageHeight = 120 * s;
    addImageBtn->setFrame(slotFrame(m_imageCont, ui::Screen::main().size().width));
    layoutPage();
}

// The content view holds the text at the top and the picture grid at its bottom edge, both inset
// by the margin. The audience rows follow 15 points below, and the scroll content reaches 20
// points past them.
void DeliverViewController::layoutPage() {
    const double width = view()->bounds().width();
    const double margin = 10 * deliverScale();
    contentView->setFrame({0, 0, width, contentViewHeight});
    messageView->setFrame({margin, margin, width - 2 * margin, messageHeight - margin});
    placeholderLb->setFrame({margin + 5, margin + 8, width - 2 * margin, 20});
    imageContentView->setFrame({margin, contentViewHeight - imageContentViewHeight - margin,
                                width - 2 * margin, imageContentViewHeight});
    m_audienceView->setFrame({0, contentViewHeight + 15, width, 3 * kDeliverRowHeight});
    mainScrollView->setContentSize({width, contentViewHeight + 15 + 3 * kDeliverRowHeight + 20});
}

// --- Pictures

void DeliverViewController::addImage() {
    messageView->resignFirstResponder();
    // Neither picker takes the count past nine (the album caps its selection, and its handler
    // stops at kMaxPictures), so equality is the full check.
    if (m_imagesArr.size() == kMaxPictures) {
        deliverAlert("温馨提示", kTooMany, "确定");
        return;
    }
    auto sheet =
        std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, std::string("取消"), std::string("拍照"),
                                          std::vector<std::string>{"从相册选择"});
    sheet->setDelegate(sharedAs<DeliverViewController>());
    sheet->showInView(*view());
}

void DeliverViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int buttonIndex) {
    // Index 0 opens the camera and index 1 the album; any other index, cancel's included, does
    // nothing.
    if (buttonIndex == 0)
        openCamera();
    else if (buttonIndex == 1)
        openPicLibrary();
}

void DeliverViewController::openCamera() {
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        deliverAlert("", "没有摄像头", "我知道了");
        return;
    }
    auto& camera = media::Camera::shared();
    // Only Authorized presents the picker; the other states end in an alert or in the access
    // question.
    switch (camera.authorizationStatus()) {
    case media::Camera::AuthorizationStatus::Authorized: {
        auto picker = std::make_shared<ui::ImagePickerController>();
        picker->setSourceType(ui::ImagePickerSourceType::Camera);
        picker->setDelegate(sharedAs<DeliverViewController>());
        // Held in m_picker until a picker delegate call dismisses it and resets it.
        m_picker = picker;
        presentViewController(picker, true);
        return;
    }
    case media::Camera::AuthorizationStatus::Restricted:
    case media::Camera::AuthorizationStatus::Denied:
        deliverAlert("无法使用相机", "请在设备的\"设置-隐私-相机\"中允许访问相机。", "确定");
        return;
    case media::Camera::AuthorizationStatus::NotDetermined:
        // The user answers the question; the camera opens on the next tap.
        camera.requestAccess([](bool granted) { core::Log::line(granted ? "Granted" : "Not granted"); });
        return;
    }
}

void DeliverViewController::openPicLibrary() {
    auto& library = media::PhotoLibrary::shared();
    if (!library.isAvailable()) {
        deliverAlert("", "无法打开相册", "我知道了");
        return;
    }
    const auto status = library.authorizationStatus();
    if (status == media::PhotoLibrary::AuthorizationStatus::Restricted ||
        status == media::PhotoLibrary::AuthorizationStatus::Denied) {
        deliverAlert("无法使用相册", "请在设备的\"设置-隐私-照片\"中允许访问照片。", "确定");
        return;
    }
    auto album = std::make_shared<ui::AlbumPickerController>();
    album->setDelegate(sharedAs<DeliverViewController>());
    album->minimumNumberOfSelection = 1;
    // The room left: with 4 pictures held, the album lets at most 5 more be chosen.
    album->maximumNumberOfSelection = static_cast<std::size_t>(kMaxPictures - m_imageCont);
    album->setTitle("选择相册");
    auto nav = std::make_shared<ui::NavigationController>(album);
    m_picker = nav;
    presentViewController(nav, true);
}

std::string DeliverViewController::keepPicture(const std::shared_ptr<graphics::Image>& picture) {
    // Two pictures taken within one millisecond would share a key and the image cache keeps
    // one picture per key: the later one moves on a millisecond.
    foundation::Date when = foundation::currentDate();
    std::string key = md5HexDigest(deliverTimeText(when));
    while (std::find(m_imagesTempKey.begin(), m_imagesTempKey.end(), key) != m_imagesTempKey.end()) {
        when += std::chrono::milliseconds(1);
        key = md5HexDigest(deliverTimeText(when));
    }
    // With PNG bytes the picture is stored under the file server text plus the key, and the
    // store's result is passed to core::Log::failed. Without PNG bytes only the memory cache gets
    // it.
    if (auto bytes = picture->pngData())
        core::Log::failed(
            ImageDownloader::shared().cache()->store(AppConfig::fileServer() + key, picture, *bytes));
    else
        ImageDownloader::shared().cache()->storeInMemory(AppConfig::fileServer() + key, picture);
    // Key and picture are appended together, so key i names picture i, which newBlogWith relies
    // on.
    m_imagesTempKey.push_back(key);
    m_imagesArr.push_back(picture);
    return key;
}

void DeliverViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                       const ui::ImagePickerInfo& info) {
    auto picture = info.originalImage;
    if (picture) {
        // Takes the add button's current frame, the next free slot, before the button moves on.
        auto imageView = ui::ImageView::create(addImageBtn->frame());
        imageView->setImage(picture);
        keepPicture(picture);
        // The count comes from the pictures held; the add button then steps to the following slot.
        m_imageCont = static_cast<std::int32_t>(m_imagesArr.size());
        addImageBtn->setFrame(slotFrame(m_imageCont, ui::Screen::main().size().width));
        imageContentView->addSubview(imageView);
    }
    picker.dismissViewController(true);
    m_picker.reset();
    initImageContentView();
}

void DeliverViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismissViewController(true);
    m_picker.reset();
}

void DeliverViewController::albumPickerDidFinishPicking(ui::AlbumPickerController&,
                                                        const std::vector<ui::AlbumItem>& items) {
    const double width = ui::Screen::main().size().width;
    for (const auto& item : items) {
        // Videos are not posted: they take no slot.
        if (item.type != ui::AlbumItem::Type::Photo) continue;
        // Stops once nine are held, even if the album returned more items.
        if (m_imageCont >= kMaxPictures) break;
        auto picture = item.fullScreenImage();
        // An item without a picture is skipped and takes no slot.
        if (!picture) continue;
        keepPicture(picture);
        const ui::Rect slot = slotFrame(m_imageCont, width);
        auto imageView = ui::ImageView::create(slot);
        // The shown thumbnail is cut to the square slot, while keepPicture has kept the
        // full-screen picture.
        imageView->setImage(imageCompressForSize(picture, slot.size));
        imageContentView->addSubview(imageView);
        ++m_imageCont;
    }
    // The album sits inside the navigation controller held in m_picker, so that controller is the
    // one dismissed.
    if (m_picker) m_picker->dismissViewController(true);
    m_picker.reset();
    initImageContentView();
}

void DeliverViewController::albumPickerDidCancel(ui::AlbumPickerController&) {
    if (m_picker) m_picker->dismissViewController(true);
    m_picker.reset();
}

std::shared_ptr<graphics::Image>
DeliverViewController::imageCompressForSize(const std::shared_ptr<graphics::Image>& image, ui::Size target) {
    // Null for no image or an empty or negative target.
    if (!image || target.width <= 0 || target.height <= 0) return nullptr;
    const ui::Size size = image->size();
    if (size.width == target.width && size.height == target.height) return image;
    // Fill factor. A 400×200 picture into 100×100 gives f = max(0.25, 0.5) = 0.5, so the 200×200
    // centre starting at x = 100 is cut out and scaled to 100×100.
    const double f = std::max(target.width / size.width, target.height / size.height);
    // The part of the picture the target shows once it is scaled by f and centred.
    const double w = target.width / f;
    const double h = target.height / f;
    auto part = image->cropped({(size.width - w) / 2, (size.height - h) / 2, w, h});
    auto scaled = part ? part->scaledToSize(target) : nullptr;
    if (!scaled) core::Log::line("scale image fail");
    return scaled;
}

// --- Audience

void DeliverViewController::toggleAudience(int code, bool& flag, const std::shared_ptr<ui::ImageView>& tick) {
    // flag says whether the code is in m_rangeArr. When it is on, the code is erased and the row
    // unticked; when off, the code is appended and the row ticked.
    if (flag) {
        std::erase(m_rangeArr, code);
        tick->setImage(graphics::Image::named(kDeliverUnticked));
    } else {
        m_rangeArr.push_back(code);
        tick->setImage(graphics::Image::named(kDeliverTicked));
    }
    flag = !flag;
}

void DeliverViewController::parentBtn() {
    toggleAudience(1, m_parentFlag, parentImage);
}

void DeliverViewController::teacherBtn() {
    toggleAudience(2, m_teacherFlag, teacherImage);
}

void DeliverViewController::studentBtn() {
    toggleAudience(4, m_studentFlag, studentImage);
}

// --- Text

void DeliverViewController::textViewDidBeginEditing(ui::TextView&) {
    // The placeholder comes back in hiddkeyboard, and only if the text is still empty.
    placeholderLb->setHidden(true);
}

std::string DeliverViewController::cutToLimit(const std::string& text) {
    if (foundation::text::utf16Length(text) <= kMaxLength) return text;
    // The first character boundary at or past the limit: a character that starts before it
    // stays whole.
    std::size_t units = 0;
    std::size_t previous = 0;
    for (std::size_t boundary : foundation::text::graphemeBoundaries(text)) {
        // Units are summed per whole character, so a two-unit character starting at unit 239 is
        // kept and the result has 241 units.
        units += foundation::text::utf16Length(std::string_view(text).substr(previous, boundary - previous));
        previous = boundary;
        if (units >= kMaxLength) return text.substr(0, boundary);
    }
    return text;
}

void DeliverViewController::textViewDidChange(ui::TextView& textView) {
    // Does nothing while an input method is composing, so a half-typed character is not cut.
    if (textView.hasMarkedText()) return;
    if (foundation::text::utf16Length(textView.text()) <= kMaxLength) return;
    deliverAlert("提示", kTooLong, "确定");
    // The alert shows first; the text is then cut to the limit, rounded up to a whole character.
    textView.setText(cutToLimit(textView.text()));
}

void DeliverViewController::hiddkeyboard() {
    messageView->resignFirstResponder();
    if (messageView->text().empty()) placeholderLb->setHidden(false);
}

// --- Send

void DeliverViewController::sendClick() {
    // Text of only whitespace counts as empty. The trimmed m_content goes into the post, while the
    // cache row gets the text as typed.
    m_content = foundation::text::trimWhitespaceAndNewlines(messageView->text());
    if (m_content.empty() && m_imagesArr.empty()) {
        deliverAlert("", kEmpty, "确定");
        return;
    }
    // The page pops right after building the post; nothing here waits for a publish answer.
    newBlogWith();
    if (auto nav = navigationController()) nav->popViewController(true);
}

std::string DeliverViewController::temporaryPostId(foundation::Date now) {
    // An unsent post keeps its id until it is published: a second post in the same
    // minute, second and millisecond must not take it.
    std::string id = "-" + foundation::formatDate(now, "mmssSSS");
    auto cache = CircleCache::current();
    // Only the feed cache is checked, so the id need only differ from posts already written there.
    while (cache.hasFeedPost(id)) {
        now += std::chrono::milliseconds(1);
        id = "-" + foundation::formatDate(now, "mmssSSS");
    }
    return id;
}

void DeliverViewController::newBlogWith() {
    // Disabled so a second tap cannot build a second post before the page pops.
    moreBtn->setEnabled(false);
    const foundation::Date now = foundation::currentDate();
    auto user = currentUser();
    WFMessageBody body;
    body.postId = temporaryPostId(now);
    body.posterUid = user->identity().uid;
    body.posterNick = user->identity().nickname;
    body.posterImgstr = user->icon();
    body.posterCoverImgstr = user->coverImag();
    body.posterTime = foundation::formatDate(now, "yyyy-MM-dd HH:mm:ss");
    body.posterContent = m_content;
    // The codes joined by commas in the order chosen: toggling teachers off gives "1,4", and
    // turning them on again gives "1,4,2".
    std::string range;
    for (int code : m_rangeArr) {
        if (!range.empty()) range += ",";
        range += std::to_string(code);
        body.postRangArr->push_back(std::to_string(code));
    }
    body.postRange = range;
    for (const auto& picture : m_imagesArr)
        body.posterPostImage->push_back(PostImage(picture));
    *body.posterPostImgUrl = m_imagesTempKey;
    body.isSuccess = "0";
    if (m_deliverMessage) m_deliverMessage(body);

    // The keys go into a value array, which DataPacker packs into one field of the cache row.
    Value keys = Value::array({});
    for (const auto& key : m_imagesTempKey)
        keys.append(Value(key));
    // The row says failed until the publish answer comes: a post cut short by the end of
    // the program shows as failed at the next start and can be sent again.
    Util::insertBlogData(Value(body.postId), Value(user->identity().uid), Value(user->identity().xm),
                         Value(user->identity().nickname), Value(user->icon()), Value(user->coverImag()),
                         Value(range), Value(messageView->text()), Value(DataPacker::dataPack(keys)),
                         Value("2"), Value(body.posterTime));
    // Sending leaves reloads of the shared model off; cancelClick is the path that turns them back
    // on.
    LoadMessageModel::sharedModel()->setCanReaload(false);
}

void DeliverViewController::cancelClick() {
    // Leaving without sending turns reloads back on before the page pops.
    LoadMessageModel::sharedModel()->setCanReaload(true);
    if (auto nav = navigationController()) nav->popViewController(true);
}

} // namespace school
