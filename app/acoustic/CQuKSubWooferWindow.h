// The subwoofer acoustic window: the response graph with its four notches, crossover, LFE band,
// gain and redirect, roll-off, level, phase and invert, distance and unit, cancel mode, the test
// signal and its channel, solo, the two-position switch, Apply, OK and Cancel, and at its left
// edge the panel the level controls move into while it is open. The subwoofer editor
// (SubwooferEditor.cpp) drives it.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKSubWooferWindow;
}

class QWidget;

class CQuKSubWooferWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKSubWooferWindow(QWidget* parent = nullptr);
    ~CQuKSubWooferWindow() override;

    Ui::CQuKSubWooferWindow* ui() const { return m_ui.get(); }

    // The panel at the left edge: `content` shown in it, or taken out of it (nullptr when empty).
    void putInPanel(QWidget* content);
    QWidget* takeFromPanel();

private:
    std::unique_ptr<Ui::CQuKSubWooferWindow> m_ui;
    QWidget* m_panelContent = nullptr;
};
