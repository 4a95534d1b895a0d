// The loudspeaker acoustic window of two-way and three-way monitors: the response graph with the
// filter buttons and fields, level, distance, input, placement, axis, extra sensitivity, test
// signal, solo, the two-position switch, Apply, OK and Cancel, and at its left edge the panel the
// level controls move into while it is open. The acoustic editor (AcousticEditor.cpp) drives it.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKMonitorWindow;
}

class QWidget;

class CQuKMonitorWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKMonitorWindow(QWidget* parent = nullptr);
    ~CQuKMonitorWindow() override;

    Ui::CQuKMonitorWindow* ui() const { return m_ui.get(); }

    // The panel at the left edge: `content` shown in it, or taken out of it (nullptr when empty).
    void putInPanel(QWidget* content);
    QWidget* takeFromPanel();

private:
    std::unique_ptr<Ui::CQuKMonitorWindow> m_ui;
    QWidget* m_panelContent = nullptr;
};
