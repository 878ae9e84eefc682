#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace standin {

class Store;

// Fills an empty store from the readable school fixture: schools, classes, courses, users
// with head pictures, relations, groups, notices and guide pages. Runs in one transaction;
// a store that is already seeded is left alone.
class Seeder {
public:
    static core::Status seedIfEmpty(Store& store, const std::string& fixturePath);
    static core::Status seed(Store& store, const foundation::Value& fixture);
};

} // namespace standin
