#include "contacts/gmlistViewController.h"

namespace school {

std::shared_ptr<gmlistViewController> gmlistViewController::initWithGPID(const std::string& gpid) {
    return std::make_shared<gmlistViewController>(gpid);
}

gmlistViewController::gmlistViewController(std::string gpid) : m_gpid(std::move(gpid)) {
    setTitle("群资料");
}

} // namespace school
