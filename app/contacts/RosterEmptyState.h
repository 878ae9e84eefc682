#pragma once

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
class TableView;
} // namespace ui

namespace school {

// The picture and the line of text that stand in a roster's table for an empty list: the
// picture 161 points square centred 119 points down, the text 217 points down, both scaled by
// the screen's width / 320 and put beneath the table's rows, so that they scroll with it.
class RosterEmptyState {
public:
    static constexpr double kPictureSide = 161;

    RosterEmptyState(std::string picture, std::string text)
        : m_picture(std::move(picture)), m_text(std::move(text)) {}

    // Added once: while shown, showing again changes nothing.
    void show(ui::TableView& table);
    void hide();

    const std::shared_ptr<ui::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<ui::Label>& label() const { return m_label; }

private:
    std::string m_picture;
    std::string m_text;
    std::shared_ptr<ui::ImageView> m_imageView;
    std::shared_ptr<ui::Label> m_label;
};

} // namespace school
