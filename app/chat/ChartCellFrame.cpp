#include "chat/ChartCellFrame.h"

#include "chat/ChartMessage.h"
#include "chat/ChatEmoticons.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace school {

namespace {

// As high as any text can be: the layout's own "no limit".
constexpr double kUnbounded = graphics::TextLayoutOptions{}.maxHeight;

} // namespace

void ChartCellFrame::setChartMessage(std::shared_ptr<ChartMessage> message) {
    m_chartMessage = std::move(message);
    if (!m_chartMessage) return;
    ChartMessage& m = *m_chartMessage;
    msgType = m.msgType;

    replaceEmoticonKeys(m.content);

    const double w = ui::Screen::main().size().width;
    const double s = w / 320.0;

    if (m.showTime.empty()) {
        lastTime = {0, 0};
    } else {
        lastTime = graphics::TextLayout::boundingSize(m.showTime, graphics::Font::systemFont(kTimeFontSize),
                                                      {kTimeMaxWidth, kUnbounded});
        lastTime.height += 5;
    }

    const bool own = m.messageType == 1;
    const double iconX = own ? w - 45 : 5;
    iconRect = {iconX, lastTime.height, 40, 40};
    contentX = iconRect.maxX() + 5;
    contentY = lastTime.height;

    // The platform's older measuring call (systems before 7.0) and the newer one are the
    // same layout here, so one measure serves both.
    m_contentSize = graphics::TextLayout::boundingSize(m.content, graphics::Font::systemFont(kTextFontSize),
                                                       {s * kTextMaxWidth, kUnbounded});
    const std::string type = m.msgType.stringValue();
    if (type == "2")
        m_contentSize = {s * 80, 20};
    else if (type == "1")
        m_contentSize = {s * 60, s * 60};

    if (own) contentX = iconX - 5 - m_contentSize.width - 40;
    // Pictures and voice stand in fixed columns whatever the side; for the other side's the
    // cell draws them at its own x, and this x only places the spinner and resend button.
    if (type == "2")
        contentX = w - 60 - 80;
    else if (type == "1")
        contentX = w - 60 - s * 60;

    chartViewRect = {contentX, contentY, m_contentSize.width + 35, m_contentSize.height + 30};

    // The cell draws the head and the bubble one time-label height lower than these
    // rectangles say, so the time label's height counts twice.
    const double b = lastTime.height + std::max(iconRect.maxY(), chartViewRect.maxY());
    if (type == "0" || type == "2")
        cellHeight = b + s * 7;
    else if (type == "1")
        cellHeight = b + s * (DataPacker::isiPhone() ? 5 : 10);
    // Room for the sender's name above another person's bubble in a group.
    if (m.messageType == 0 && m.destType == "1") cellHeight = b + s * 15;
}

void ChartCellFrame::setContentSize(graphics::Size size) {
    m_contentSize = size;
    chartViewRect = {contentX, contentY, size.width + 35, size.height + 30};
}

} // namespace school
