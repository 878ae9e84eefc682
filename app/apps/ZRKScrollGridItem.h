#pragma once

#include "common/widgets/JQObject.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace graphics {
class Image;
}
namespace ui {
class Button;
}

namespace school {

// One item of the button grid: what its cell shows (title, picture, icon size, tag), the
// flags of the editable grid, and what a tap on its button calls. The owner's payload rides
// along in userInfo. The tap's target is held weakly: a screen owns its grid, so an item
// that kept its screen alive would keep the screen alive for ever.
class ZRKScrollGridItem : public JQObject {
public:
    using Action = std::function<void(ZRKScrollGridItem& item)>;

    ZRKScrollGridItem() = default;
    ZRKScrollGridItem(std::string title, std::string ID, std::shared_ptr<graphics::Image> image,
                      graphics::Size size, std::int64_t tag, bool editable, bool removeable, std::string url);
    static std::shared_ptr<ZRKScrollGridItem> itemWithTitle(std::string title, std::string ID,
                                                            std::shared_ptr<graphics::Image> image,
                                                            graphics::Size size, std::int64_t tag,
                                                            bool editable, bool removeable, std::string url);

    // The tap calls action with this item while target lives; without either it does nothing.
    void setTarget(std::weak_ptr<void> target, Action action);
    // Calls the action when there is one and its target lives.
    void perform();

    std::any userInfo;
    std::string strID;
    std::string strUrl;
    bool isNeedLogin = false;
    std::int64_t tag = 0;
    std::shared_ptr<graphics::Image> image;
    std::string title;
    graphics::Size imageSize;
    bool isEditable = false;
    bool isRemoveable = false;
    std::string imageURL;
    std::optional<graphics::Color> titleColor;
    // Used as the cell's icon button in place of a new plain one.
    std::shared_ptr<ui::Button> customButton;

private:
    std::weak_ptr<void> m_target;
    Action m_action;
};

} // namespace school
