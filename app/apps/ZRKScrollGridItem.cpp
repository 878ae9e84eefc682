/*
 * Holds the data of one grid cell and routes its tap. The cell view calls perform(), which hands
 * this item to the action set by setTarget, but only while the weakly held target still exists.
 */
#include "apps/ZRKScrollGridItem.h"

#include <utility>

namespace school {

// Each argument moves into its field; isNeedLogin, imageURL, titleColor, customButton and userInfo
// keep their defaults.
ZRKScrollGridItem::ZRKScrollGridItem(std::string title_, std::string ID,
                                     std::shared_ptr<graphics::Image> image_, graphics::Size size,
                                     std::int64_t tag_, bool editable, bool removeable, std::string url)
    : strID(std::move(ID)), strUrl(std::move(url)), tag(tag_), image(std::move(image_)),
      title(std::move(title_)), imageSize(size), isEditable(editable), isRemoveable(removeable) {}

std::shared_ptr<ZRKScrollGridItem> ZRKScrollGridItem::itemWithTitle(std::string title, std::string ID,
                                                                    std::shared_ptr<graphics::Image> image,
                                                                    graphics::Size size, std::int64_t tag,
                                                                    bool editable, bool removeable,
                                                                    std::string url) {
    return std::make_shared<ZRKScrollGridItem>(std::move(title), std::move(ID), std::move(image), size, tag,
                                               editable, removeable, std::move(url));
}

void ZRKScrollGridItem::setTarget(std::weak_ptr<void> target, Action action) {
    m_target = std::move(target);
    m_action = std::move(action);
}

void ZRKScrollGridItem::perform() {
    // Locking keeps the target alive for the whole call, so it cannot be destroyed while the
    // action runs.
    const auto target = m_target.lock();
    if (!target || !m_action) return;
    m_action(*this);
}

} // namespace school
