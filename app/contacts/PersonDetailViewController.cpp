#include "contacts/PersonDetailViewController.h"

namespace school {

std::shared_ptr<PersonDetailViewController> PersonDetailViewController::initWithUID(const std::string& uid) {
    return std::make_shared<PersonDetailViewController>(uid);
}

} // namespace school
