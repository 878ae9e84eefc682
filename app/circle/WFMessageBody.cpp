#include "circle/WFMessageBody.h"

#include <utility>

namespace school {

void WFMessageBody::addPraiser(FavourBody praiser, bool own) {
    if (!praiser.favourNick.empty()) posterFavour->push_back(praiser.favourNick);
    favourUidArray->push_back(praiser.favourUid);
    posterFavourInfo->push_back(std::move(praiser));
    if (own) isFavour = true;
}

} // namespace school
