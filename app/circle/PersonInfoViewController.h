#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace graphics {
class Image;
}

namespace school {

// One person's posts, by user id and user type, titled with the person's nickname and headed
// by the head picture the opener already shows. The posts themselves come with the circle
// pages; for now it is the screen the person card opens.
class PersonInfoViewController : public ui::ViewController {
public:
    static std::shared_ptr<PersonInfoViewController> initWithUID(const std::string& uid,
                                                                 const foundation::Value& userType) {
        return std::make_shared<PersonInfoViewController>(uid, userType);
    }
    PersonInfoViewController(std::string uid, foundation::Value userType)
        : m_uid(std::move(uid)), m_userType(std::move(userType)) {}

    const std::string& uid() const { return m_uid; }
    const foundation::Value& userType() const { return m_userType; }
    const std::string& titleNmae() const { return m_titleNmae; }
    void setTitleNmae(std::string name) { m_titleNmae = std::move(name); }
    const std::shared_ptr<graphics::Image>& headImage() const { return m_headImage; }
    void setHeadImage(std::shared_ptr<graphics::Image> image) { m_headImage = std::move(image); }

private:
    std::string m_uid;
    foundation::Value m_userType;
    std::string m_titleNmae;
    std::shared_ptr<graphics::Image> m_headImage;
};

} // namespace school
