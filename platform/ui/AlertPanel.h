#pragma once

#include "platform/ui/DriverHooks.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Button;
class Label;

// What alerts and action sheets share: a list of buttons by index, the cancel and
// destructive indexes, and their time on screen. Shown, the panel lies over a dimmed
// window; a touch on a button (or pressButtonAtIndex) reports the index, then the panel
// goes away and reports that too. The buttons are direct subviews of the panel.
class AlertPanel : public View, public AlertDriving {
public:
    ~AlertPanel() override;

    // Appends a button; returns its index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const override { return int(m_titles.size()); }
    std::string buttonTitleAtIndex(int index) const override;
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveIndex = index; }
    // The first button that is neither cancel nor destructive, or -1.
    int firstOtherButtonIndex() const;

    // Called with the index of the touched button, after the delegate.
    void setClickedButtonHandler(std::function<void(int buttonIndex)> handler) {
        m_onClick = std::move(handler);
    }
    const std::function<void(int buttonIndex)>& clickedButtonHandler() const { return m_onClick; }

    bool isVisible() const { return m_visible; }
    // As a touch on that button: the click is reported, then the panel is dismissed.
    void pressButtonAtIndex(int index) override;
    // Dismisses without reporting a click (will and did dismiss are reported).
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The buttons in index order (empty until shown).
    const std::vector<std::shared_ptr<Button>>& buttons() const { return m_buttons; }

    // The frontmost visible alert or sheet in the window (or tree) of `root`.
    static std::shared_ptr<AlertPanel> frontmost(View& root);

protected:
    AlertPanel();
    // Puts the panel and a dimming view over `host`; builds the buttons first.
    void presentOver(View& host);
    // Lays out labels and buttons for a host of that size.
    virtual void arrange(Size hostSize) = 0;
    virtual void reportClicked(int index) = 0;
    virtual void reportWillPresent() = 0;
    virtual void reportDidPresent() = 0;
    virtual void reportWillDismiss(int index) = 0;
    virtual void reportDidDismiss(int index) = 0;

    std::shared_ptr<Button> makeButton(int index);
    std::vector<std::string> m_titles;
    std::vector<std::shared_ptr<Button>> m_buttons;

private:
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    std::function<void(int)> m_onClick;
    bool m_visible = false;
    std::shared_ptr<View> m_dimming;
};

} // namespace ui
