#include "chat/ChartContentView.h"

#include "chat/ChartMessage.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace school {

ChartContentView::ChartContentView(const ui::Rect& frame) : ui::View(frame) {
    m_backImageView = ui::ImageView::create();
    m_backImageView->setUserInteractionEnabled(true);
    m_contentLabel = ui::Label::create();
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setBackgroundColor(ui::Color::clear());
    m_contentLabel->setTextAlignment(ui::TextAlignment::Left);
    m_contentLabel->setFont(graphics::Font::systemFont(17));
    addSubview(m_backImageView);
    addSubview(m_contentLabel);
    // The recognizer belongs to this view and goes with it.
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addAction([this](ui::GestureRecognizer& recognizer) { longTap(recognizer); });
    addGestureRecognizer(press);
}

void ChartContentView::setChartMessage(std::shared_ptr<ChartMessage> message) {
    m_chartMessage = std::move(message);
    setNeedsLayout();
}

void ChartContentView::layoutSubviews() {
    const ui::Rect b = bounds();
    m_backImageView->setFrame({0, 0, b.width(), b.height()});
    double x = 0;
    // With no message the value is -1. Like any value other than 0 or 1, it leaves x at 0 and
    // keeps the label's current colour.
    const int side = m_chartMessage ? m_chartMessage->messageType : -1;
    if (side == 0) {
        m_contentLabel->setTextColor(ui::Color::black());
        x = 20;
    } else if (side == 1) {
        m_contentLabel->setTextColor(ui::Color::white());
        x = 12.5;
    }
    // The label is always 30 narrower than the bubble, whatever its offset: a 200-wide bubble of
    // mine gets a label at 12.5 that is 170 wide.
    m_contentLabel->setFrame({x, 0, b.width() - 30, b.height()});
}

void ChartContentView::longTap(ui::GestureRecognizer& recognizer) {
    // Only the Began state reports, so one held press gives one report. Nothing is sent once the
    // delegate is gone.
    if (recognizer.state() != ui::GestureState::Began) return;
    if (auto d = delegate()) d->chartContentViewLongPress(*this, m_contentLabel->text());
}

} // namespace school
