#pragma once

#include <cstddef>
#include <string>

namespace school {

class SDHomeGridView;

// What the draggable home grid tells its owner. Every call has a default that does nothing.
class SDHomeGridViewDeleate {
public:
    virtual ~SDHomeGridViewDeleate() = default;
    // A tile was tapped: its app's address, then its position.
    virtual void homeGrideViewSelectItemAtUrl(SDHomeGridView& /*grid*/, const std::string& /*url*/) {}
    virtual void homeGrideViewSelectItemAtIndex(SDHomeGridView& /*grid*/, std::size_t /*index*/) {}
    // The tiles' order has been saved.
    virtual void homeGrideViewDidChangeItems(SDHomeGridView& /*grid*/) {}
};

} // namespace school
