#pragma once

#include "circle/WFMessageBody.h"
#include "circle/WFTextView.h"
#include "circle/YMButton.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
} // namespace ui

namespace school {

class YMTextData;
class cellDelegate;

// The table row of one circle post: the poster's head picture and name, the post text, its
// pictures in rows of three, the audience line, the time, the praise, comment and delete
// controls, the praise line and the comment lines, each text in a rich text view. The owner
// wires the three YMButtons to its own actions, sets the delegate and the row, then hands
// the post's layout data to setYMViewWith(), again after every change of the post; every
// frame comes from the screen width and the layout data's measures.
//
// The send state of an own post decides the controls: "0" (being sent) shows "发送中..." over
// the praise and comment buttons, "2" (failed) offers "重发". The 60 s sending deadline
// belongs to the post, not to the cell: it is armed once per post id when the post is first
// shown sending (or reported at once while the network is unreachable), ends when the post is
// shown sent, and reports the post it was armed for, once, to the delegate of the cell that
// armed it. A cell handed to another row neither drops nor carries it.
//
// Made with create() (its views and recognizers hold it weakly). Main thread only.
class YMTableViewCell : public ui::TableViewCell,
                        public WFCoretextDelegate,
                        public DetailViewControllerDelegate {
    struct Made {
        explicit Made() = default;
    };

public:
    static constexpr const char* kReuseIdentifier = "ILTableViewCell";
    static constexpr double kSendingSeconds = 60.0;
    static constexpr const char* kResendTitle = "重发";
    static constexpr const char* kSendingTitle = "发送中...";
    static constexpr const char* kSendFailedLog = "博文发送失败";

    static std::shared_ptr<YMTableViewCell> initWithStyle(ui::TableViewCellStyle style,
                                                          const std::string& reuseIdentifier);
    YMTableViewCell(Made, ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    ~YMTableViewCell() override;

    // Ends the sending deadline of the post of that id: a published post is shown sent under
    // the server's id, so the deadline armed under its temporary id ends here.
    static void sendingEnded(const std::string& postId);

    // Shows the post: its praise and send state, head picture and name, then rebuilds the
    // text, picture, praise and comment views and lays every view out.
    void setYMViewWith(const std::shared_ptr<YMTextData>& data);

    // The time-ago text of a local time "yyyy-MM-dd HH:mm:ss"; "" for a time that does not
    // parse.
    static std::string timetext(const std::string& time);
    // Who may see a post, by its audience codes compared exactly.
    static std::string postRange(const std::string& range);
    // The height of the post's row, from its layout data's measures: tall enough for the last
    // view the cell lays out.
    static float heightForRow(const YMTextData& data);

    std::shared_ptr<cellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<cellDelegate> delegate) { m_delegate = std::move(delegate); }
    // The owner's row; the post detail page gives none.
    std::optional<ui::IndexPath> idx;
    // Set by the post detail page; the cell lays itself out the same way.
    bool detailCell = false;

    // --- The fixed views
    std::shared_ptr<ui::Button> userHeaderImage;
    std::shared_ptr<ui::Button> userNameLbl;
    std::shared_ptr<ui::ImageView> replyImageView; // the comments' background
    std::shared_ptr<YMButton> replyBtn;
    std::shared_ptr<ui::ImageView> replyImg;
    std::shared_ptr<YMButton> favourBtn;
    std::shared_ptr<ui::ImageView> favourImg;
    std::shared_ptr<ui::Label> favourLbl;
    std::shared_ptr<ui::Label> replyLbl;
    std::shared_ptr<ui::ImageView> favourImage; // the praise line's mark
    std::shared_ptr<ui::Label> lbOfTime;
    std::shared_ptr<ui::Label> canSee;    // the audience line
    std::shared_ptr<ui::ImageView> zanbg; // the praise bubble
    std::shared_ptr<YMButton> deleteBtn;
    std::shared_ptr<ui::ImageView> deleteImg;
    std::shared_ptr<ui::Label> deleteLbl;
    std::shared_ptr<ui::Button> repeatBtn; // resend

    // --- What the last configuration built
    const std::shared_ptr<YMTextData>& tempData() const { return m_tempData; }
    // The poster's head picture, kept for the delegate; never shown.
    const std::shared_ptr<ui::ImageView>& iconImage() const { return m_iconImage; }
    // The frame the audience line goes under: the post text's, or the last picture's made 9
    // higher.
    ui::Rect lastFrame() const { return m_lastFrame; }
    const std::vector<PostImage>& picUrlArray() const { return m_picUrlArray; }
    const std::vector<std::shared_ptr<ui::ImageView>>& imageArray() const { return m_imageArray; }
    const std::vector<std::shared_ptr<WFTextView>>& ymShuoshuoArray() const { return m_ymShuoshuoArray; }
    const std::vector<std::shared_ptr<WFTextView>>& ymFavourArray() const { return m_ymFavourArray; }
    const std::vector<std::shared_ptr<WFTextView>>& ymTextArray() const { return m_ymTextArray; }
    // The separator between the praise line and the comments, when both are there.
    const std::shared_ptr<ui::Label>& line() const { return m_line; }

    // --- Touches
    void showUserAllAticles();
    void repeatBtnClick();
    // Opens the photo browser over the post's pictures at the tapped one.
    void tapImage(ui::GestureRecognizer& tap);

    // WFCoretextDelegate: taps on ranges change nothing here; the copy command copies the
    // post text or the praise line itself and leaves a comment's to the delegate.
    void clickWFCoretext(const std::string& clickString, long replyIndex) override;
    void longClickWFCoretext(const std::string& clickString, long replyIndex) override;
    // DetailViewControllerDelegate: a name in the praise line or a comment.
    void changeGoToPersonWithUid(const std::string& uid) override;

    std::string className() const override { return "YMTableViewCell"; }

private:
    void build();
    void applySendState(const WFMessageBody& body);
    // The deadline of that post has passed, or the post is shown sending while unreachable:
    // the cell (when it still shows the post) offers the resend, and the delegate hears.
    static void sending(const std::string& postId, const std::weak_ptr<cellDelegate>& reportTo,
                        YMTableViewCell* cell);
    void showHead(const WFMessageBody& body);
    void buildPostText();
    void buildPictures();
    void buildPraiseLine();
    void buildComments();
    void layoutControls();

    std::weak_ptr<cellDelegate> m_delegate;
    std::shared_ptr<YMTextData> m_tempData;
    std::shared_ptr<ui::ImageView> m_iconImage;
    ui::Rect m_lastFrame;
    std::vector<PostImage> m_picUrlArray;
    std::vector<std::shared_ptr<ui::ImageView>> m_imageArray;
    std::vector<std::shared_ptr<WFTextView>> m_ymShuoshuoArray;
    std::vector<std::shared_ptr<WFTextView>> m_ymFavourArray;
    std::vector<std::shared_ptr<WFTextView>> m_ymTextArray;
    std::shared_ptr<ui::Label> m_line;
    // Measures of the configuration under way (the layout's T, A, P8, L, F and the comments'
    // top Q and background height sum b).
    struct Measures {
        double width = 0;
        double s = 1;
        float T = 0;
        std::size_t N = 0;
        std::size_t R = 0;
        float A = 0;
        double P8 = 0;
        double L = 0;
        float F = 0;
        float Q = 0;
        float b = 0;
    } m;
};

} // namespace school
