#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace school {

// The in-app web page for an address, or for an HTML text when there is no address.
// Nothing loads before its view loads; the page itself comes with the apps and web pages.
class aboutWebPageViewController : public ui::ViewController {
public:
    static std::shared_ptr<aboutWebPageViewController> initWithUrl(std::optional<std::string> url) {
        auto page = std::make_shared<aboutWebPageViewController>();
        page->m_url = std::move(url);
        return page;
    }

    const std::optional<std::string>& url() const { return m_url; }
    // The page's text when there is no address; set before the page is pushed.
    void setHTMLStr(std::string html) { m_htmlStr = std::move(html); }
    const std::string& htmlStr() const { return m_htmlStr; }

private:
    std::optional<std::string> m_url;
    std::string m_htmlStr;
};

} // namespace school
