/*
 * A relation picker shown as a bottom panel over a mask. create() builds the mask, the panel with
 * its picker, and the bar with the done button once. open() adds them to a host and slides the
 * panel up; a tap on the mask or on done slides it down and removes the views. Each chosen row
 * goes into the bound field at once, and done writes the last chosen relation again before hiding.
 */
#include "common/widgets/RelationPicker.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace school {

const std::vector<std::string>& RelationPicker::relations() {
    static const std::vector<std::string> list = {"爸爸", "妈妈", "爷爷", "奶奶", "外公",
                                                  "外婆", "叔叔", "阿姨", "舅舅", "舅妈"};
    return list;
}

std::shared_ptr<RelationPicker> RelationPicker::create(double pickerHeight) {
    // The picker is owned by a shared_ptr before build runs, because build and every callback need
    // shared_from_this and weak references.
    std::shared_ptr<RelationPicker> picker(new RelationPicker());
    picker->build(pickerHeight);
    return picker;
}

void RelationPicker::build(double pickerHeight) {
    const ui::Size screen = ui::Screen::main().size();
    const double width = screen.width;
    const double height = screen.height;
    std::weak_ptr<RelationPicker> weak = shared_from_this();
    m_maskView = ui::View::create({0, 0, width, height});
    m_maskView->setBackgroundColor(ui::Color::clear());
    // The mask covers the whole screen to catch taps; its alpha runs from 0 to 0.3 while the
    // picker is open.
    m_maskView->setAlpha(0);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->hide(self->m_hideAlongside);
    });
    m_maskView->addGestureRecognizer(tap);

    // open() replaces this frame's origin; only the width and the height of 45 percent of the
    // screen are kept.
    m_supPickerView = ui::View::create({0, height * 0.5, width, height * 0.45});
    m_supPickerView->setBackgroundColor(ui::Color::rgb(244, 244, 244));
    // The picker starts 50 points down, below the 40-point bar that open() puts at the panel's
    // top.
    m_myPickerView = ui::PickerView::create({0, 50, width, pickerHeight});
    m_myPickerView->setDelegate(shared_from_this());
    m_myPickerView->setDataSource(shared_from_this());
    m_supPickerView->addSubview(m_myPickerView);

    m_smallView = ui::View::create({0, 0, width, 40});
    m_smallView->setBackgroundColor(ui::Color::white());
    auto done = ui::Button::create(ui::ButtonType::Custom, {width - 60, 0, 50, 40});
    done->titleLabel()->setFont(ui::Font::systemFont(18));
    done->setTitle("完成");
    done->setTitleColor(ui::Color::rgb(20, 150, 241));
    done->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->makeSure();
    });
    m_smallView->addSubview(done);
}

void RelationPicker::open(ui::View& host, std::shared_ptr<ui::TextField> field,
                          std::function<void()> alongside) {
    m_field = field;
    // Ends editing in the field so that the keyboard goes away and only the picker sets the text.
    field->resignFirstResponder();
    m_supPickerView->addSubview(m_smallView);
    host.addSubview(m_maskView);
    host.addSubview(m_supPickerView);
    m_maskView->setAlpha(0);
    const double bottom = host.bounds().height();
    auto frame = m_supPickerView->frame();
    // The panel starts just below the host's bottom, and the animation lifts it by its own height.
    m_supPickerView->setFrame({frame.x(), bottom, frame.width(), frame.height()});
    std::weak_ptr<RelationPicker> weak = shared_from_this();
    ui::View::animate(kAnimationDuration, [weak, bottom, alongside = std::move(alongside)] {
        auto self = weak.lock();
        if (!self) return;
        self->m_maskView->setAlpha(0.3);
        auto panel = self->m_supPickerView->frame();
        self->m_supPickerView->setFrame({panel.x(), bottom - panel.height(), panel.width(), panel.height()});
        // An empty field gets the first relation, so pressing done without turning the wheel still
        // leaves a relation in it.
        if (auto f = self->m_field.lock(); f && f->text().empty()) f->setText(relations().front());
        if (alongside) alongside();
    });
}

void RelationPicker::makeSure() {
    // m_selectedRelation is set only by didSelectRow; until a row is chosen, done changes no text.
    if (auto field = m_field.lock(); field && m_selectedRelation) field->setText(*m_selectedRelation);
    hide(m_hideAlongside);
}

void RelationPicker::hide(std::function<void()> alongside) {
    std::weak_ptr<RelationPicker> weak = shared_from_this();
    ui::View::animate(
        kAnimationDuration,
        [weak, alongside = std::move(alongside)] {
            auto self = weak.lock();
            if (!self) return;
            self->m_maskView->setAlpha(0);
            auto panel = self->m_supPickerView->frame();
            const auto host = self->m_supPickerView->superview();
            // Without a host, the panel drops by its own height to its old bottom edge.
            const double bottom = host ? host->bounds().height() : panel.maxY();
            self->m_supPickerView->setFrame({panel.x(), bottom, panel.width(), panel.height()});
            if (alongside) alongside();
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // The views leave the host only after the slide ends, so open() can add them to a host
            // again later.
            self->m_maskView->removeFromSuperview();
            self->m_supPickerView->removeFromSuperview();
        });
}

int RelationPicker::numberOfRowsInComponent(ui::PickerView&, int) {
    return static_cast<int>(relations().size());
}

std::optional<double> RelationPicker::rowHeightForComponent(ui::PickerView&, int) {
    return kRowHeight;
}

std::shared_ptr<ui::View> RelationPicker::viewForRow(ui::PickerView&, int row, int,
                                                     std::shared_ptr<ui::View> reusingView) {
    // A reused view that is a Label keeps its look and only gets new text.
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        label->setFont(ui::Font::systemFont(15));
    }
    label->setText(relations()[static_cast<std::size_t>(row)]);
    return label;
}

void RelationPicker::didSelectRow(ui::PickerView&, int row, int) {
    const std::string& word = relations()[static_cast<std::size_t>(row)];
    if (auto field = m_field.lock()) field->setText(word);
    m_selectedRelation = word;
}

} // namespace school
