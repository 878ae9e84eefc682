#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
}

namespace school {

// The reply and praise pop-up beside a post: a small dark box with "评论" and "赞" (or
// "已赞") that slides out to the left of a point in 0.2 s and back in 0.25 s, and tells its
// owner which button was pressed (0 reply, 1 praise) once it has started to close. Main
// thread only.
class WFPopView : public ui::View {
    struct Made {
        explicit Made() = default;
    };

public:
    static constexpr double kShowSeconds = 0.2;
    static constexpr double kDismissSeconds = 0.25;
    static constexpr double kWidth = 120;
    static constexpr double kHeight = 34;

    static std::shared_ptr<WFPopView> initailzerWFOperationView();
    static std::shared_ptr<WFPopView> initWithFrame(const ui::Rect& frame);
    WFPopView(Made, const ui::Rect& frame);

    // Out of the target rectangle's point into the view; while out, only the target changes.
    void showAtView(const std::shared_ptr<ui::View>& view, const ui::Rect& rect, bool isFavour);
    // Back in and out of its view; nothing while it is in.
    void dismiss();
    void operationDidClicked(ui::Button& sender);

    bool shouldShowed = false;
    std::function<void(int)> didSelectedOperationCompletion;
    ui::Rect targetRect;
    // Made on first use.
    const std::shared_ptr<ui::Button>& replyButton();
    const std::shared_ptr<ui::Button>& likeButton();

    std::string className() const override { return "WFPopView"; }

private:
    std::shared_ptr<ui::Button> m_replyButton;
    std::shared_ptr<ui::Button> m_likeButton;
};

} // namespace school
