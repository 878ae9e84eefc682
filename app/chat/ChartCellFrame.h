#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

namespace school {

class ChartMessage;

// The layout of one row of a conversation. Setting the message lays the row out once:
// emoticon keys become their texts, then the time label, the head picture, the bubble and
// the row height follow from the message and the screen's width W. Horizontal measures
// scale by W/320, fixed offsets do not. The table reads cellHeight without measuring again.
class ChartCellFrame {
public:
    // Left edge and top of the bubble.
    double contentX = 0;
    double contentY = 0;
    // The message's msgType, copied when the message is set.
    foundation::Value msgType;
    double cellHeight = 0;
    // Set by the window after the message; no part of the layout.
    std::string chartCellMsgType; // kind of cell: "0" text, "1" picture, "2" voice
    std::string isSuccess;        // a SendState's stored text, as the row has it
    std::string msgHash;
    // Size of the time label with 5 below its text; (0, 0) when none shows.
    graphics::Size lastTime;
    graphics::Rect iconRect;
    graphics::Rect chartViewRect;

    const std::shared_ptr<ChartMessage>& chartMessage() const { return m_chartMessage; }
    // Lays the row out for the message, which the caller has filled first. Fields set on
    // the message afterwards do not change the layout.
    void setChartMessage(std::shared_ptr<ChartMessage> message);

    graphics::Size contentSize() const { return m_contentSize; }
    // Keeps the size and makes the bubble anew from contentX, contentY and it.
    void setContentSize(graphics::Size size);

    // The measures the layout uses.
    static constexpr double kTimeFontSize = 12;
    static constexpr double kTimeMaxWidth = 100;
    static constexpr double kTextFontSize = 17;
    static constexpr double kTextMaxWidth = 180; // scaled by W/320

private:
    std::shared_ptr<ChartMessage> m_chartMessage;
    graphics::Size m_contentSize;
};

} // namespace school
