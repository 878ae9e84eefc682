#pragma once

#include "circle/WFMessageBody.h"
#include "circle/WFTextView.h"
#include "circle/YMButton.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
} // namespace ui

namespace school {

class YMTextData;
class cellDelegate;

// One circle post at full length as the header of a page: the poster's head picture and
// name, the post text, the picture grid, the audience and the time, the praise and comment
// buttons, the praise line and the comment block. The owner gives the post's layout data to
// setYMViewWith() whenever the post changes, wires the two buttons to its own actions and
// sizes the scroll view's content; the view tells it of taps through cellDelegate
// (touchDelegate). Made with create(). Main thread only.
class DetailView : public ui::ScrollView, public WFCoretextDelegate, public DetailViewControllerDelegate {
    struct Made {
        explicit Made() = default;
    };

public:
    static std::shared_ptr<DetailView> create(const ui::Rect& frame = {});
    DetailView(Made, const ui::Rect& frame);

    void setYMViewWith(const std::shared_ptr<YMTextData>& data);

    std::shared_ptr<cellDelegate> touchDelegate() const { return m_touchDelegate.lock(); }
    void setTouchDelegate(std::weak_ptr<cellDelegate> delegate) { m_touchDelegate = std::move(delegate); }
    // The post's index, handed back with a tap on a comment line.
    std::int64_t stamp = 0;
    // Told each comment's text while the comments are laid out.
    std::function<void(const std::string&)> replyBlock;

    std::shared_ptr<ui::Button> userHeaderImage;
    std::shared_ptr<ui::Label> userNameLbl;
    std::shared_ptr<ui::ImageView> replyImageView; // behind the praise line and the comments
    std::shared_ptr<YMButton> replyBtn;
    std::shared_ptr<ui::ImageView> replyImg;
    std::shared_ptr<ui::Label> replyLbl;
    std::shared_ptr<ui::Button> favourBtn;
    std::shared_ptr<ui::ImageView> favourImg;
    std::shared_ptr<ui::Label> favourLbl;
    std::shared_ptr<ui::ImageView> favourImage; // the praise line's mark
    std::shared_ptr<ui::ImageView> zanbg;
    std::shared_ptr<ui::Label> lbOfTime;
    std::shared_ptr<ui::Label> canSee;

    const std::shared_ptr<YMTextData>& tempData() const { return m_tempData; }
    // The praise line's height as a whole number: where the separator goes.
    int mm() const { return m_mm; }
    const std::vector<PostImage>& picUrlArray() const { return m_picUrlArray; }
    const std::vector<std::shared_ptr<ui::ImageView>>& imageArray() const { return m_imageArray; }
    const std::vector<std::shared_ptr<WFTextView>>& ymShuoshuoArray() const { return m_ymShuoshuoArray; }
    const std::vector<std::shared_ptr<WFTextView>>& ymFavourArray() const { return m_ymFavourArray; }
    const std::vector<std::shared_ptr<WFTextView>>& ymTextArray() const { return m_ymTextArray; }
    const std::shared_ptr<ui::Label>& line() const { return m_line; }

    void tapImage(ui::GestureRecognizer& tap);

    // A tap on a whole comment line asks the owner to answer it; the copy command copies the
    // post text (a comment's copies nothing); a name opens its person.
    void clickWFCoretext(const std::string& clickString, long replyIndex) override;
    void longClickWFCoretext(const std::string& clickString, long replyIndex) override;
    void changeGoToPersonWithUid(const std::string& uid) override;

    std::string className() const override { return "DetailView"; }

private:
    void initSelf();

    std::weak_ptr<cellDelegate> m_touchDelegate;
    std::shared_ptr<YMTextData> m_tempData;
    int m_mm = 0;
    std::vector<PostImage> m_picUrlArray;
    std::vector<std::shared_ptr<ui::ImageView>> m_imageArray;
    std::vector<std::shared_ptr<WFTextView>> m_ymShuoshuoArray;
    std::vector<std::shared_ptr<WFTextView>> m_ymFavourArray;
    std::vector<std::shared_ptr<WFTextView>> m_ymTextArray;
    std::shared_ptr<ui::Label> m_line;
};

} // namespace school
