/*
 * Builds a pager cell lazily: imageView and startButton create their view on first read and keep
 * only a weak pointer, while the cell's view tree owns it. layoutSubviews sizes the picture to the
 * cell and places the button. The button's tap leads to start, which begins the version check and
 * makes the log-in screen the window's root.
 */
#include "shell/DRNewFeatureCell.h"

#include "common/widgets/mainNavViewController.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/CheckVersionModel.h"
#include "shell/LoginViewController.h"

namespace school {

std::shared_ptr<ui::ImageView> DRNewFeatureCell::imageView() {
    // An earlier view still held by the cell is reused; once it is gone a new one is made and
    // added again.
    if (auto view = m_imageView.lock()) return view;
    auto view = ui::ImageView::create();
    contentView()->addSubview(view);
    m_imageView = view;
    return view;
}

std::shared_ptr<ui::Button> DRNewFeatureCell::startButton() {
    if (auto button = m_startButton.lock()) return button;
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setBounds({0, 0, 200, 44});
    // The button's target holds the cell weakly, so a tap does nothing once the cell is gone.
    std::weak_ptr<DRNewFeatureCell> weak = std::static_pointer_cast<DRNewFeatureCell>(shared_from_this());
    button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->start();
    });
    addSubview(button);
    m_startButton = button;
    return button;
}

void DRNewFeatureCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    imageView()->setFrame(bounds());
    const graphics::Size screen = ui::Screen::main().size();
    auto button = startButton();
    button->setBackgroundColor(graphics::Color::clear());
    button->setImage(graphics::Image::named(foundation::format("6-%d.png", buttonScreenClass(screen))));
    // Centred at half the screen width and 90% of its height, e.g. 375 by 667 gives (187.5, 600.3)
    // and the picture "6-4.png".
    button->setCenter({screen.width * 0.5, screen.height * 0.9});
}

void DRNewFeatureCell::setImage(std::shared_ptr<graphics::Image> image) {
    m_image = std::move(image);
    imageView()->setImage(m_image);
}

void DRNewFeatureCell::setIndexPath(const ui::IndexPath& indexPath, int count) {
    // With count 5, only row 4 shows the button.
    startButton()->setHidden(indexPath.row != count - 1);
}

void DRNewFeatureCell::start() {
    CheckVersionModel::checkVersioinWith(nullptr);
    auto nav = std::make_shared<mainNavViewController>(std::make_shared<LoginViewController>());
    std::shared_ptr<ui::Window> window;
    if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate()))
        window = delegate->window();
    // The delegate's window comes first and the key window is the fallback; with neither, the
    // screen does not change.
    if (!window) window = ui::Application::shared().keyWindowShared();
    if (window) window->setRootViewController(nav);
}

int DRNewFeatureCell::buttonScreenClass(graphics::Size screen) {
    // E.g. 320 by 480 is class 2, 320 by 568 class 3, 375 by 667 class 4 and 414 by 736 class 5.
    if (screen.width < 500 && screen.height < 500) return 2;
    if (screen.height > 500 && screen.height < 600) return 3;
    if (screen.height < 700) return 4;
    return 5;
}

} // namespace school
