#pragma once

#include "platform/ui/AlertPanel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ActionSheet;
class TabBar;

// What an action sheet tells its delegate. Every call has a default that does nothing.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& /*actionSheet*/, int /*buttonIndex*/) {}
    virtual void willPresentActionSheet(ActionSheet& /*actionSheet*/) {}
    virtual void didPresentActionSheet(ActionSheet& /*actionSheet*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& /*actionSheet*/, int /*buttonIndex*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& /*actionSheet*/, int /*buttonIndex*/) {}
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

// Buttons rising from the bottom of the screen. Made with titles, the destructive button
// comes first (index 0), then the other buttons in order, then the cancel button, which
// stands apart below the others.
class ActionSheet : public AlertPanel {
public:
    ActionSheet(std::optional<std::string> title = std::nullopt,
                std::shared_ptr<ActionSheetDelegate> delegate = nullptr,
                std::optional<std::string> cancelButtonTitle = std::nullopt,
                std::optional<std::string> destructiveButtonTitle = std::nullopt,
                std::vector<std::string> otherButtonTitles = {});
    ~ActionSheet() override;

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    ActionSheetStyle actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(ActionSheetStyle style) { m_style = style; }

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<ActionSheetDelegate>(delegate);
    }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }

    // Over the window that holds `view` (or the top of its tree).
    void showInView(View& view);
    // From a tab bar: over the tab bar's window, covering the bar too, whether the bar shows
    // or a pushed screen has hidden it.
    void showFromTabBar(TabBar& tabBar);

    std::string className() const override { return "ActionSheet"; }

protected:
    void arrange(Size hostSize) override;
    void reportClicked(int index) override;
    void reportWillPresent() override;
    void reportDidPresent() override;
    void reportWillDismiss(int index) override;
    void reportDidDismiss(int index) override;

private:
    std::optional<std::string> m_title;
    ActionSheetStyle m_style = ActionSheetStyle::Automatic;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
};

} // namespace ui
