#pragma once

#include "chat/ChartContentView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace foundation {
struct Notification;
}
namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
} // namespace ui

namespace school {

class ChartCell;
class ChartCellFrame;

// The conversation window's side of a message cell.
class ChartCellDelegate {
public:
    virtual ~ChartCellDelegate() = default;
    // A tap on a voice bubble, with the message's content (its file key or recording stamp).
    virtual void chartCell(ChartCell& cell, const std::string& content) = 0;
    // A tap on a picture: the picture's view and its address on the file server.
    virtual void imageFullScreem(const std::shared_ptr<ui::ImageView>& imageView, const std::string& url) = 0;
    // Opens the person card; the window calls it from its own menu, the cell never does.
    virtual void showPersonDetail(const std::string& uid) = 0;
    // The resend button of the row.
    virtual void repeatActionWith(const ui::IndexPath& idx) = 0;
};

// One row of a conversation drawn from its ChartCellFrame: the time label, the head
// picture, the sender's name, the content (a text bubble, a picture or a voice bubble) and,
// for an own message, the spinner while it is sent or the resend button once it failed.
// A cell keeps its kind ("0" text, "1" picture, "2" voice) for life: the window dequeues
// each kind under its own reuse identifier.
//
// The cell only shows the send state the frame holds; the time-out that turns a sending
// message into a failed one is the window's (ChartSendTimeouts), so that a cell handed to
// another row neither drops nor carries it.
class ChartCell : public ui::TableViewCell, public ChartContentViewDelegate, public ui::EditActions {
    // Only create() can name it.
    struct Made {
        explicit Made() = default;
    };

public:
    // Cells are made through create(): their controls and recognizers hold them weakly.
    static std::shared_ptr<ChartCell> create(const std::string& reuseIdentifier);
    ChartCell(Made, const std::string& reuseIdentifier);
    ~ChartCell() override;

    static constexpr const char* kBubbleOthers = "bg_dialog_others.png";
    static constexpr const char* kBubbleMine = "bg_dialog_me.png";
    static constexpr const char* kHeadPlaceholder = "ic_head.png";
    static constexpr const char* kResendPicture = "ic_prompt.png";
    // The green of own pictures and voice bubbles.
    static ui::Color ownMediaGreen() { return ui::Color::rgb(5, 188, 2); }

    const std::shared_ptr<ChartCellFrame>& cellFrame() const { return m_cellFrame; }
    // Configures the cell for the row.
    void setCellFrame(std::shared_ptr<ChartCellFrame> frame);

    std::shared_ptr<ChartCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ChartCellDelegate> delegate) { m_delegate = std::move(delegate); }

    // The picture of a picture message (the window supplies its image); made on first read.
    std::shared_ptr<ui::ImageView> chartImageView();
    // The voice bubble with its sound icon and length label; made on first read.
    std::shared_ptr<ui::View> wavView();
    // The sound icon and the length label inside it.
    std::shared_ptr<ui::ImageView> wavImageView();
    std::shared_ptr<ui::Label> wavTime();

    // The voice length text, given by the window.
    std::string time;
    std::shared_ptr<ui::Label> xmLabel;
    std::shared_ptr<ui::Label> lastTime;
    std::shared_ptr<ui::ActivityIndicatorView> active;
    std::shared_ptr<ui::Button> repeatBtn;
    // The row, given by the window and handed back on resend.
    ui::IndexPath idx;
    // The shown message's id, taken at each configuration.
    std::string msgId;
    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ChartContentView> chartView;
    // The bubble whose copy menu is open.
    std::shared_ptr<ChartContentView> currentChartView;
    // What the copy command copies.
    std::string contentStr;

    // The sound icon's animation while the voice message plays; the window stops it.
    void startAnimation();

    // Touches, as the views send them.
    void magnifyImage();
    void play();
    void repeatBtnClick();

    // ChartContentViewDelegate: a long press opens the copy menu over the bubble.
    void chartContentViewLongPress(ChartContentView& view, const std::string& content) override;
    void chartContentViewTapPress(ChartContentView& view, const std::string& content) override;

    // The copy menu.
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(ui::EditAction action) const override { return action == ui::EditAction::Copy; }
    void copy() override;

    void layoutSubviews() override;
    std::string className() const override { return "ChartCell"; }

private:
    void build();
    void placeTimeLabel();
    void setBubbleBackground();
    void menuShow(const foundation::Notification& note);
    void menuHide(const foundation::Notification& note);

    std::shared_ptr<ChartCellFrame> m_cellFrame;
    std::weak_ptr<ChartCellDelegate> m_delegate;
    std::shared_ptr<ui::ImageView> m_chartImageView;
    std::shared_ptr<ui::View> m_wavView;
    std::shared_ptr<ui::ImageView> m_wavImageView;
    std::shared_ptr<ui::Label> m_wavTime;
};

} // namespace school
