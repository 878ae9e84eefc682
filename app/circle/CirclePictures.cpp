/*
 * Turns a picture name into an image only when the name equals the text of one of the constants in
 * CirclePictures; any other name returns null without reaching graphics::Image::named.
 */
#include "circle/CirclePictures.h"

#include "platform/graphics/Image.h"

#include <algorithm>
#include <array>
#include <string>

namespace school {

std::shared_ptr<graphics::Image> CirclePictures::named(std::string_view name) {
    // Every constant of the header must be listed here, and the array size must match the count: a
    // declared name left out would return null.
    static constexpr std::array<std::string_view, 13> kAll = {kReply,
                                                              kFavour,
                                                              kFavoured,
                                                              kPraiseBubble,
                                                              kDelete,
                                                              kHeadPlaceholder,
                                                              kCellHeadPlaceholder,
                                                              kPicturePlaceholder,
                                                              kCoverPhone,
                                                              kCoverPad,
                                                              kShade,
                                                              kHeaderHead,
                                                              kReplyButton};
    // The comparison is by text, so a name given from elsewhere matches when its characters equal
    // a constant's, whatever storage it points to.
    if (std::find(kAll.begin(), kAll.end(), name) == kAll.end()) return nullptr;
    return graphics::Image::named(std::string(name));
}

} // namespace school
