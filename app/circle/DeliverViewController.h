#pragma once

#include "circle/WFMessageBody.h"
#include "platform/foundation/DateFormat.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlbumPickerController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
} // namespace ui

namespace school {

// The compose page of a circle post: a text of at most 240 UTF-16 units, up to nine pictures
// from the camera or the album, the audience (parents, teachers, students; all at first, in
// the order chosen). It sends nothing itself: on send it builds the post with a temporary id
// and the temporary keys under which it put the pictures in the image cache, hands it to the
// circle tab, writes the cache row (state "2", the text as typed), stops the circle model's
// reloads and leaves. Main thread only.
class DeliverViewController : public ui::ViewController,
                              public ui::TextViewDelegate,
                              public ui::ActionSheetDelegate,
                              public ui::ImagePickerControllerDelegate,
                              public ui::AlbumPickerControllerDelegate {
public:
    using Deliver = std::function<void(const WFMessageBody& body)>;

    static constexpr int kMaxPictures = 9;
    static constexpr std::size_t kMaxLength = 240;
    static constexpr const char* kTooLong = "内容不可以超过240个字";
    static constexpr const char* kEmpty = "发送内容不能为空";
    static constexpr const char* kTooMany = "一次最多只能添加9张图片！";
    // Tags of the send and add-picture buttons.
    static constexpr int kSendTag = 401;
    static constexpr int kAddImageTag = 402;

    void setDeliverMessage(Deliver deliver) { m_deliverMessage = std::move(deliver); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void initImageContentView();
    void addImage();
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
    void openCamera();
    void openPicLibrary();
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void albumPickerDidFinishPicking(ui::AlbumPickerController& picker,
                                     const std::vector<ui::AlbumItem>& items) override;
    void albumPickerDidCancel(ui::AlbumPickerController& picker) override;
    void parentBtn();
    void teacherBtn();
    void studentBtn();
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    void hiddkeyboard();
    void sendClick();
    void newBlogWith();
    void cancelClick();

    // The text cut back to 240 UTF-16 units, keeping whole a character that starts before
    // the limit and runs past it; a text within the limit as it is.
    static std::string cutToLimit(const std::string& text);
    // The picture scaled to fill the size, centred, the overflow cut off.
    static std::shared_ptr<graphics::Image>
    imageCompressForSize(const std::shared_ptr<graphics::Image>& image, ui::Size target);
    // The frame of a picture slot on a screen of that width.
    static ui::Rect slotFrame(int slot, double screenWidth);

    // --- The page, for the tests and the screenshots
    std::shared_ptr<ui::ScrollView> mainScrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::TextView> messageView;
    std::shared_ptr<ui::Label> placeholderLb;
    std::shared_ptr<ui::View> imageContentView;
    std::shared_ptr<ui::Button> parentButton, teacherButton, studentButton;
    std::shared_ptr<ui::ImageView> parentImage, teacherImage, studentImage;
    std::shared_ptr<ui::Button> addImageBtn;
    std::shared_ptr<ui::Button> moreBtn;
    double contentViewHeight = 0;
    double imageContentViewHeight = 0;
    double messageHeight = 0;

    const std::vector<std::shared_ptr<graphics::Image>>& imagesArr() const { return m_imagesArr; }
    const std::vector<std::string>& imagesTempKey() const { return m_imagesTempKey; }
    std::int32_t imageCont() const { return m_imageCont; }
    const std::vector<int>& rangeArr() const { return m_rangeArr; }
    const std::shared_ptr<ui::ViewController>& picker() const { return m_picker; }

private:
    void toggleAudience(int code, bool& flag, const std::shared_ptr<ui::ImageView>& tick);
    // Keeps the picture under a temporary key no other picture of the post has.
    std::string keepPicture(const std::shared_ptr<graphics::Image>& picture);
    // "-" and mmssSSS, moved on by a millisecond while an unsent post holds it.
    static std::string temporaryPostId(foundation::Date now);
    void layoutPage();

    Deliver m_deliverMessage;
    std::vector<std::shared_ptr<graphics::Image>> m_imagesArr;
    std::vector<std::string> m_imagesTempKey;
    std::int32_t m_imageCont = 0;
    std::vector<int> m_rangeArr{1, 2, 4};
    bool m_parentFlag = true;
    bool m_teacherFlag = true;
    bool m_studentFlag = true;
    std::string m_content;
    std::shared_ptr<ui::ViewController> m_picker;
    std::shared_ptr<ui::View> m_audienceView;
};

} // namespace school
