#pragma once

#include "platform/ui/ViewController.h"

#include <memory>

namespace school {

class YMTextData;

// The page of one circle post: the post cell in its detail form with its praise line and every
// comment, praise and its withdrawal, deleting an own post, opening a praiser or commenter,
// copying a comment, paging the comments and sending one through the comment input bar. The
// opener hands it the very layout record its own list holds (setShuoshuo) before the push, so
// what the page changes shows in the opener's list too; the opener hears of it by
// notification. Main thread only.
class DetailViewController : public ui::ViewController {
public:
    DetailViewController();
    ~DetailViewController() override;

    static std::shared_ptr<DetailViewController> create() { return std::make_shared<DetailViewController>(); }

    // The only input: the post to show, given between creation and the push.
    void setShuoshuo(std::shared_ptr<YMTextData> shuoshuo);
    const std::shared_ptr<YMTextData>& shuoshuo() const { return m_shuoshuo; }

private:
    std::shared_ptr<YMTextData> m_shuoshuo;
};

} // namespace school
