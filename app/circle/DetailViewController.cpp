#include "circle/DetailViewController.h"

#include "circle/YMTextData.h"

namespace school {

DetailViewController::DetailViewController() = default;
DetailViewController::~DetailViewController() = default;

void DetailViewController::setShuoshuo(std::shared_ptr<YMTextData> shuoshuo) {
    m_shuoshuo = std::move(shuoshuo);
}

} // namespace school
