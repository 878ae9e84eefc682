#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace school {

// The web page's load progress: a bar 2 points high under the navigation bar, in the
// window's tint colour, that moves to each value and fades out once the page is complete.
class WebPageProgressView : public ui::View {
public:
    explicit WebPageProgressView(const ui::Rect& frame);
    void setProgress(float progress, bool animated);
    float progress() const { return m_progress; }
    void layoutSubviews() override;
    std::string className() const override { return "WebPageProgressView"; }

private:
    std::shared_ptr<ui::View> m_bar;
    float m_progress = 0;
};

} // namespace school
