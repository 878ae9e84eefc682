// The rosters as the renderer draws them: a student's teachers, parents, a binding state and
// an empty list. With SC_SCREENS_DIR set, they are also written there with the installed CJK
// font (scripts/screens refreshes docs/screens/ that way).

#include "contacts/BindingStateViewController.h"
#include "contacts/SParentViewController.h"
#include "contacts/stuTeacherListViewController.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "roster_fixture.h"

#include <cstdlib>
#include <functional>

namespace roster_test {
namespace {

using school::BindingStateViewController;
using school::SParentViewController;
using school::stuTeacherListViewController;

// Opens four roster screens in turn and checks that each shows its expected text. With
// SC_SCREENS_DIR set, it renders each again with the freetype font and writes it as a PNG named
// after the screen. The constructor fills the teacher answer, with 张老师 twice for two courses and
// one entry whose course is null, and sets the guardian answer. show gives the empty screen an err
// 5 teacher answer and pops to the root first, so each screen opens on a bare stack.
class RosterScreens : public RosterFixture {
protected:
    RosterScreens() {
        teachers = Value::object(
            {{"err", 0},
             {"data",
              Value::object({{"list", Value::array({teacher(10001, "王老师", "王丽", "语文"),
                                                    teacher(10002, "张老师", "张伟", "数学"),
                                                    teacher(10002, "张老师", "张伟", "科学"),
                                                    teacher(10004, "Tom", "唐明", Value::null())})}})}});
        answers["/v2/get_guardian_info"] = Value::object(
            {{"err", 0},
             {"info",
              Value::object(
                  {{"list",
                    Value::array(
                        {Value::object({{"uid", 10101}, {"xm", "刘洋"}, {"relation", "父亲"}}),
                         Value::object({{"uid", 10121}, {"xm", "周敏"}, {"relation", "母亲"}})})}})}});
    }

    // name serves as the trace label and the file name, make builds a new screen, and shows is the
    // quoted text the driver must find.
    struct Screen {
        const char* name;
        std::function<std::shared_ptr<ui::ViewController>()> make;
        const char* shows;
    };
    // Each call builds new factories, so the rendering loop opens fresh screens rather than
    // reusing the first loop's.
    std::vector<Screen> screens() {
        return {
            {"roster-teachers", [] { return stuTeacherListViewController::initWithGPID(kStudent); },
             "'张老师'"},
            {"roster-parents", [] { return SParentViewController::initWihtUID(kStudent); }, "'周敏'"},
            {"roster-binding",
             [] { return BindingStateViewController::initWithStuID(Value(10201), "刘小洋"); },
             "'刘小洋的绑定家长'"},
            {"roster-empty", [] { return stuTeacherListViewController::initWithGPID("10299"); },
             "'别着急，老师就快到啦'"},
        };
    }
    void show(const Screen& screen) {
        const bool empty = std::string(screen.name) == "roster-empty";
        // Only roster-empty gets err 5; it also asks for a different student, 10299.
        answers["/v2/GetTeachersByStudent"] = empty ? Value::object({{"err", 5}}) : teachers;
        stack->popToRootViewController(false);
        driver->settle();
        open(screen.make());
        settle();
    }

    Value teachers;
};

TEST_F(RosterScreens, TeachersParentsBindingStateAndAnEmptyList) {
    for (const auto& screen : screens()) {
        SCOPED_TRACE(screen.name);
        show(screen);
        EXPECT_TRUE(driver->exists(screen.shows));
    }
    // The empty list's own picture, not a grey box.
    auto picture =
        std::dynamic_pointer_cast<stuTeacherListViewController>(stack->topViewController())->noMessageView();
    ASSERT_TRUE(picture && picture->image());
    EXPECT_FALSE(picture->image()->isPlaceholder());

    // Without the variable the test ends here and writes no files.
    const char* dir = std::getenv("SC_SCREENS_DIR");
    if (!dir) return;
    auto font = graphics::FontMetrics::freetype();
    ASSERT_TRUE(font);
    // The font is installed before any rendering, so every text is measured with it.
    graphics::FontMetrics::setCurrent(font);
    for (const auto& screen : screens()) {
        show(screen);
        // Each file is written as dir/name-320x568.png at scale 2.0.
        const std::string file = foundation::format("%@/%@-320x568.png", dir, screen.name);
        EXPECT_TRUE(ui::Renderer::writePng(*window, file, 2.0)) << file;
    }
}

} // namespace
} // namespace roster_test
