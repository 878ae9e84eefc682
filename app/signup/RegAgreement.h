#pragma once

#include <memory>

namespace ui {
class Button;
class View;
class ViewController;
} // namespace ui

namespace school {

// The agreement line under a sign-up step's send button: "注册即表示同意" with the service
// agreement and the privacy terms as links, both opening the agreement page.
namespace RegAgreement {

struct Links {
    std::shared_ptr<ui::Button> clauseBtn;
    std::shared_ptr<ui::Button> policyBtn;
};

// Adds the line at y across `width` of the screen's view.
Links add(const std::shared_ptr<ui::ViewController>& screen, double y, double width);
// Pushes the agreement page on the screen's stack.
void open(ui::ViewController& screen);

} // namespace RegAgreement

} // namespace school
