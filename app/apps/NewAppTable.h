#pragma once

#include "platform/foundation/Value.h"

#include <vector>

namespace school {
struct SDHomeGridItemModel;
}

namespace school {

// The owner of the per-user table NewApp: the apps the service last listed, in the order of
// their tiles. Every change is one transaction, so that a failure half-way never leaves part
// of a list.
class NewAppTable {
public:
    NewAppTable() = delete;

    // The table emptied and refilled with the apps list's items in answer order (an item with an
    // id seen before replaces that row). False when nothing was changed.
    static bool replaceAll(const foundation::Array& items);
    // The table emptied and refilled with the tiles in their order on screen: orderId is the
    // position. False when nothing was changed.
    static bool saveOrder(const std::vector<SDHomeGridItemModel>& tiles);
    // The apps list's items merged in: a known app (by id) gets the list's texts and keeps its
    // place, a new one gets a row without order; apps the list leaves out stay. False when
    // nothing was changed.
    static bool mergeAll(const foundation::Array& items);
    // The rows by ascending orderId (rows without one first), each a dictionary of texts under
    // orderId, appId, clientId, userTypes, pkg, name, icon, openUrl, otherName and platform (an
    // empty column is "").
    static std::vector<foundation::Value> rows();
};

} // namespace school
