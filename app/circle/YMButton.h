#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <optional>

namespace school {

// The praise, comment and delete buttons of a post: each carries the row it belongs to, set
// by the owner so that its action finds the post.
class YMButton : public ui::Button {
public:
    explicit YMButton(ui::ButtonType type = ui::ButtonType::Custom, const ui::Rect& frame = {})
        : ui::Button(type, frame) {}
    static std::shared_ptr<YMButton> create(ui::ButtonType type = ui::ButtonType::Custom) {
        return std::make_shared<YMButton>(type);
    }

    std::optional<ui::IndexPath> appendIndexPath;

    std::string className() const override { return "YMButton"; }
};

} // namespace school
