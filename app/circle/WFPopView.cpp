/*
 * Shows a small dark pop-up holding a reply button and a praise button, and reports which one was
 * pressed. initWithFrame styles the box and adds both buttons, which replyButton and likeButton
 * create on first use. Each button's touch goes through a weak reference to operationDidClicked.
 * showAtView grows the box leftward out of a point and sets the titles when that animation ends.
 * dismiss clears the titles and shrinks the box back, and shouldShowed is the flag both of them
 * check. Because shared() is used throughout, the view must be owned by a shared_ptr, as
 * initWithFrame makes it.
 */
#include "circle/WFPopView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace school {

namespace {

// The button captures the pop-up only weakly, because the pop-up owns the button through its
// subviews and its member.
std::shared_ptr<ui::Button> popOperationButton(const std::shared_ptr<WFPopView>& owner, int tag,
                                               const ui::Rect& frame) {
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTag(tag);
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(graphics::Font::systemFont(14));
    std::weak_ptr<WFPopView> weak = owner;
    button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->operationDidClicked(static_cast<ui::Button&>(sender));
    });
    return button;
}

} // namespace

std::shared_ptr<WFPopView> WFPopView::initailzerWFOperationView() {
    return initWithFrame({});
}

std::shared_ptr<WFPopView> WFPopView::initWithFrame(const ui::Rect& frame) {
    auto pop = std::make_shared<WFPopView>(Made{}, frame);
    pop->setBackgroundColor(ui::Color::black().withAlpha(0.8));
    pop->setCornerRadius(5);
    pop->setClipsToBounds(true);
    pop->addSubview(pop->replyButton());
    pop->addSubview(pop->likeButton());
    return pop;
}

WFPopView::WFPopView(Made, const ui::Rect& frame) : ui::View(frame) {}

// The first call needs the view to already be held by a shared_ptr. The button takes the left half
// of the box, {0, 0, 60, 34}.
const std::shared_ptr<ui::Button>& WFPopView::replyButton() {
    if (!m_replyButton)
        m_replyButton =
            popOperationButton(std::static_pointer_cast<WFPopView>(shared()), 0, {0, 0, kWidth / 2, kHeight});
    return m_replyButton;
}

// Calls replyButton first, so the like button always sits to its right: reply.maxX() = 60, giving
// {60, 0, 60, 34}.
const std::shared_ptr<ui::Button>& WFPopView::likeButton() {
    if (!m_likeButton) {
        const ui::Rect reply = replyButton()->frame();
        m_likeButton = popOperationButton(std::static_pointer_cast<WFPopView>(shared()), 1,
                                          {reply.maxX(), 0, reply.width(), reply.height()});
    }
    return m_likeButton;
}

// targetRect is stored before the early return, so a later dismiss collapses toward the newest
// point even while the box is already out.
void WFPopView::showAtView(const std::shared_ptr<ui::View>& view, const ui::Rect& rect, bool isFavour) {
    targetRect = rect;
    if (shouldShowed || !view) return;
    view->addSubview(shared());
    // The box starts with zero width at the point, 5 above it.
    setFrame({rect.x(), rect.y() - 5, 0, kHeight});
    shouldShowed = true;
    std::weak_ptr<WFPopView> weak = std::static_pointer_cast<WFPopView>(shared());
    ui::View::animate(
        kShowSeconds, 0, ui::AnimationOptions::CurveEaseIn,
        [weak, rect] {
            // x = rect.x - 120 with width 120, so the right edge stays on the point and the box
            // opens to the left.
            if (auto self = weak.lock()) self->setFrame({rect.x() - kWidth, rect.y() - 5, kWidth, kHeight});
        },
        [weak, isFavour](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->replyButton()->setTitle(std::string("评论"));
            self->likeButton()->setTitle(std::string(isFavour ? "已赞" : "赞"));
        });
}

void WFPopView::dismiss() {
    if (!shouldShowed) return;
    shouldShowed = false;
    std::weak_ptr<WFPopView> weak = std::static_pointer_cast<WFPopView>(shared());
    ui::View::animate(
        kDismissSeconds,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->replyButton()->setTitle(std::string());
            self->likeButton()->setTitle(std::string());
            // Shrinks back to zero width at the stored point.
            self->setFrame({self->targetRect.x(), self->targetRect.y() - 5, 0, kHeight});
        },
        [weak](bool) {
            // Shown again meanwhile: it stays.
            if (auto self = weak.lock(); self && !self->shouldShowed) self->removeFromSuperview();
        });
}

// Dismisses before the callback, so the owner already sees shouldShowed as false. The tag passed
// on is 0 for reply and 1 for praise.
void WFPopView::operationDidClicked(ui::Button& sender) {
    dismiss();
    if (didSelectedOperationCompletion) didSelectedOperationCompletion(sender.tag());
}

} // namespace school
