#pragma once

#include "apps/SDHomeGridItemModel.h"
#include "apps/SDHomeGridViewDeleate.h"
#include "apps/appViewController.h"

#include <memory>
#include <vector>

namespace school {

class SDHomeGridView;

// A second apps page: the apps tab with its tiles in the draggable home grid, whose order the
// user sets by dragging and which is kept in NewApp. The service's apps list is therefore
// merged into the table app by app (texts renewed, places kept, new apps first) instead of
// replacing it. No tab opens it; the terminal front end does ("open newApp").
class newAppViewController : public appViewController, public SDHomeGridViewDeleate {
public:
    newAppViewController();
    ~newAppViewController() override;

    void loadAppDataFromDB() override;
    void viewDidLayoutSubviews() override;

    void homeGrideViewSelectItemAtUrl(SDHomeGridView& grid, const std::string& url) override;

    const std::vector<SDHomeGridItemModel>& appsArray() const { return m_appsArray; }
    // The grid, once the table has had an app.
    std::shared_ptr<SDHomeGridView> mainView() const { return m_mainView.lock(); }

protected:
    bool storeAnsweredApps(const foundation::Array& apps) override;
    bool usesScrollGrid() const override { return false; }

private:
    std::vector<SDHomeGridItemModel> m_appsArray;
    std::weak_ptr<SDHomeGridView> m_mainView;
};

} // namespace school
