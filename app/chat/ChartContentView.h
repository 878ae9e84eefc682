#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
} // namespace ui

namespace school {

class ChartContentView;
class ChartMessage;

class ChartContentViewDelegate {
public:
    virtual ~ChartContentViewDelegate() = default;
    // A long press on the bubble, with its label's text.
    virtual void chartContentViewLongPress(ChartContentView& view, const std::string& content) = 0;
    // Nothing sends it; kept for the cell's side of the interface.
    virtual void chartContentViewTapPress(ChartContentView& view, const std::string& content) = 0;
};

// The text bubble of a message cell: the bubble picture as large as the bubble and the
// text in it, placed for the message's side (the other side's at x 20 in black, mine at
// 12.5 in white). A long press reports the text to the delegate.
class ChartContentView : public ui::View {
public:
    explicit ChartContentView(const ui::Rect& frame = {});

    const std::shared_ptr<ui::ImageView>& backImageView() const { return m_backImageView; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<ChartMessage>& chartMessage() const { return m_chartMessage; }
    void setChartMessage(std::shared_ptr<ChartMessage> message);
    std::shared_ptr<ChartContentViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ChartContentViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void layoutSubviews() override;
    std::string className() const override { return "ChartContentView"; }

private:
    void longTap(ui::GestureRecognizer& recognizer);

    std::shared_ptr<ui::ImageView> m_backImageView;
    std::shared_ptr<ui::Label> m_contentLabel;
    std::shared_ptr<ChartMessage> m_chartMessage;
    std::weak_ptr<ChartContentViewDelegate> m_delegate;
};

} // namespace school
