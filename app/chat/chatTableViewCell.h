#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace school {

// A row of the chat tab's conversation list: head picture, name, last message (or, when
// that message failed, the failure mark and the text in grey), time, the unread count in
// one of three red labels (1-9, 10-99, "99+") and the partner's user-type badges. The list
// fills the views and the two texts; each layout pass decides afresh what shows, so a
// reused cell keeps nothing of its last row.
class chatTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "chatTableViewCell";
    static constexpr int kBadgeTag = 9999;
    static constexpr const char* kFailurePicture = "ic_prompt.png";
    static constexpr double kRowHeight = 60;

    explicit chatTableViewCell(const std::string& reuseIdentifier = kReuseIdentifier);

    std::shared_ptr<ui::ImageView> hedImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> msgLabel;
    std::shared_ptr<ui::Label> timeLabel;
    // The unread count's text goes into msgCountLabel; the other two copy it.
    std::shared_ptr<ui::Label> msgCountLabel;
    std::shared_ptr<ui::Label> msgCountLabel01;
    std::shared_ptr<ui::Label> msgCountLabel02;
    std::shared_ptr<ui::ImageView> faileImg;
    std::shared_ptr<ui::Label> faileLabel;
    // A rounded label of the row's design that nothing fills.
    std::shared_ptr<ui::Label> typeLabel;
    // "2": the last message is mine and was not acknowledged.
    std::string statue;
    // The user-type bits as text ("1" parent, "2" teacher, "4" student, sums); none for no badge.
    std::optional<std::string> typeStr;
    std::string ureadCnt;

    void layoutSubviews() override;
    std::string className() const override { return "chatTableViewCell"; }

private:
    void layoutFailure();
    void layoutCount();
    void layoutBadges();
};

// The group list's row design. The group list registers it, but draws its rows with the
// contacts cell, so no row shows it.
class ChatGroupTableViewCell : public ui::TableViewCell {
public:
    explicit ChatGroupTableViewCell(const std::string& reuseIdentifier = "cell");

    std::shared_ptr<ui::Label> nameLab;
    std::shared_ptr<ui::ImageView> headImage;
    std::shared_ptr<ui::ImageView> image1;

    std::string className() const override { return "ChatGroupTableViewCell"; }
};

} // namespace school
