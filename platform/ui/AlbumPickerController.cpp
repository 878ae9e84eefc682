/*
 * Implements the album picker. viewDidLoad puts the cancel and done controls in the navigation bar
 * or in a bar of its own, reads every photo path and then every video path from the shared library
 * into m_items, and lays out one button per item in a scrolling grid. Taps reach toggleItemAtIndex
 * through weak-pointer callbacks. It edits m_selection, which keeps tick order, and then redraws
 * the ticks. An item's index is also its position in m_cells, so cells are built in m_items order.
 */
#include "platform/ui/AlbumPickerController.h"

#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kAlbumGap = 4;

std::shared_ptr<Button> albumBarButton(const std::string& title, const Rect& frame) {
    auto button = Button::create(ButtonType::System, frame);
    button->setTitle(title);
    button->setTitleColor(Color::white());
    return button;
}

} // namespace

std::shared_ptr<graphics::Image> AlbumItem::fullScreenImage() const {
    // Videos are never decoded here.
    if (type != Type::Photo) return nullptr;
    auto image = graphics::Image::fromFile(path);
    // Null when the file cannot be read or decodes to an empty image.
    if (!image || !*image) return nullptr;
    const Size screen = Screen::main().size();
    const Size size = (*image)->size();
    // f is the shrink factor. A 3000×2000 photo on a 375×667 screen gives min(1, 0.125, 0.33) =
    // 0.125 and scales to 375×250. Capping f at 1 means a small photo is never enlarged.
    const double f = std::min({1.0, screen.width / size.width, screen.height / size.height});
    if (f >= 1.0) return *image;
    auto scaled = (*image)->scaledToSize({size.width * f, size.height * f});
    // If scaling fails, the full-size image is returned rather than null.
    return scaled ? scaled : *image;
}

// The default reaction to cancel, the same as cancel() does when there is no delegate.
void AlbumPickerControllerDelegate::albumPickerDidCancel(AlbumPickerController& picker) {
    picker.dismissViewController(true);
}

void AlbumPickerController::viewDidLoad() {
    ViewController::viewDidLoad();
    const Size size = view()->bounds().size;
    view()->setBackgroundColor(Color::black());
    // The button callbacks capture only a weak pointer, so they hold no strong reference to the
    // controller and do nothing once it is gone.
    std::weak_ptr<AlbumPickerController> weak = sharedAs<AlbumPickerController>();
    const auto cancelAction = [weak] {
        if (auto self = weak.lock()) self->cancel();
    };
    const auto doneAction = [weak] {
        if (auto self = weak.lock()) self->done();
    };
    if (navigationController()) {
        // Inside a navigation controller its bar lies over the top of the view: the buttons
        // and the title go into that bar, where they can be reached.
        navigationItem()->setLeftBarButtonItem(
            BarButtonItem::withTitle(kCancelTitle, BarButtonItem::Style::Plain, weak, cancelAction));
        navigationItem()->setRightBarButtonItem(
            BarButtonItem::withTitle(kDoneTitle, BarButtonItem::Style::Done, weak, doneAction));
    } else {
        // The own bar is 64 high; its title and buttons sit 20 down and are 44 high.
        auto bar = View::create({0, 0, size.width, kBarHeight});
        bar->setBackgroundColor(Color::rgb(40, 40, 40));
        auto titleLabel = Label::create({80, 20, size.width - 160, 44});
        titleLabel->setText(title());
        titleLabel->setTextColor(Color::white());
        titleLabel->setTextAlignment(TextAlignment::Center);
        bar->addSubview(titleLabel);
        auto cancelButton = albumBarButton(kCancelTitle, {10, 20, 60, 44});
        cancelButton->addTarget(weak, ControlEvent::TouchUpInside, cancelAction);
        bar->addSubview(cancelButton);
        auto doneButton = albumBarButton(kDoneTitle, {size.width - 70, 20, 60, 44});
        doneButton->addTarget(weak, ControlEvent::TouchUpInside, doneAction);
        bar->addSubview(doneButton);
        view()->addSubview(bar);
    }

    // Photos come first, then videos. This order fixes each item's index in the grid, in the
    // selection and in what done() hands over.
    auto& library = media::PhotoLibrary::shared();
    for (const auto& path : library.assets())
        m_items.push_back({AlbumItem::Type::Photo, path});
    for (const auto& path : library.videos())
        m_items.push_back({AlbumItem::Type::Video, path});

    auto grid = std::make_shared<ScrollView>(Rect{0, kBarHeight, size.width, size.height - kBarHeight});
    // Columns that fit across: a width of 320 gives (320 − 4) / 79 = 4 columns. At least one
    // column is kept even on a narrow view.
    const int columns =
        std::max(1, static_cast<int>((size.width - kAlbumGap) / (kThumbnailSide + kAlbumGap)));
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        // Example: with 4 columns, index 5 lands in column 1, row 1, at x = y = 4 + 79 = 83.
        const double x = kAlbumGap + static_cast<double>(index % columns) * (kThumbnailSide + kAlbumGap);
        const double y = kAlbumGap + static_cast<double>(index / columns) * (kThumbnailSide + kAlbumGap);
        auto cell = Button::create(ButtonType::Custom, {x, y, kThumbnailSide, kThumbnailSide});
        if (m_items[index].type == AlbumItem::Type::Photo) {
            if (auto image = graphics::Image::fromFile(m_items[index].path))
                cell->setImage(ImageView::imageAsShown(**image, {kThumbnailSide, kThumbnailSide},
                                                       ContentMode::ScaleAspectFill, Screen::main().scale()));
        } else {
            cell->setTitle("视频");
            cell->setBackgroundColor(Color::rgb(70, 70, 70));
        }
        cell->setClipsToBounds(true);
        // Tags are index + 1, so no cell has tag 0.
        cell->setTag(static_cast<int>(index) + 1);
        cell->setBorderColor(Color::rgb(0, 167, 231));
        // The index is captured by value, so each cell toggles its own item.
        cell->addTarget(weak, ControlEvent::TouchUpInside, [weak, index] {
            if (auto self = weak.lock()) self->toggleItemAtIndex(index);
        });
        grid->addSubview(cell);
        m_cells.push_back(cell);
    }
    // The content height covers every row: 9 items in 4 columns make 3 rows and a height of 4 + 3
    // × 79 = 241.
    const double rows = std::ceil(static_cast<double>(m_items.size()) / columns);
    grid->setContentSize({size.width, kAlbumGap + rows * (kThumbnailSide + kAlbumGap)});
    view()->addSubview(grid);
}

void AlbumPickerController::toggleItemAtIndex(std::size_t index) {
    // Indexes past the items are ignored.
    if (index >= m_items.size()) return;
    // A ticked item is unticked. An unticked one is appended only while below the maximum;
    // otherwise the tap changes nothing but the redraw. Appending keeps the selection in tick
    // order.
    if (auto it = std::find(m_selection.begin(), m_selection.end(), index); it != m_selection.end())
        m_selection.erase(it);
    else if (m_selection.size() < maximumNumberOfSelection)
        m_selection.push_back(index);
    showSelection();
}

void AlbumPickerController::showSelection() {
    // Every cell is redrawn from m_selection: ticked cells get a 3-point border and the selected
    // state, and the others get neither.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const bool ticked = std::find(m_selection.begin(), m_selection.end(), i) != m_selection.end();
        m_cells[i]->setBorderWidth(ticked ? 3 : 0);
        m_cells[i]->setSelected(ticked);
    }
}

void AlbumPickerController::done() {
    // At least the minimum must be ticked, and never fewer than one, so a minimum of 0 still needs
    // one ticked item.
    if (m_selection.size() < std::max<std::size_t>(minimumNumberOfSelection, 1)) return;
    auto d = delegate();
    // Without a delegate nothing is handed over and the picker stays on screen.
    if (!d) return;
    std::vector<AlbumItem> chosen;
    for (std::size_t index : m_selection)
        chosen.push_back(m_items[index]);
    // done does not dismiss the picker; that is left to the delegate.
    d->albumPickerDidFinishPicking(*this, chosen);
}

void AlbumPickerController::cancel() {
    // Without a delegate the picker dismisses itself, as the default delegate method does.
    if (auto d = delegate())
        d->albumPickerDidCancel(*this);
    else
        dismissViewController(true);
}

} // namespace ui
