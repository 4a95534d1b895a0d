// The editor of a one-channel cable: the channel's name and type (normal or LFE), in a box titled
// with the cable's number. The system controller fills it and acts on its buttons
// (CableGroupEditing.cpp); its close box is the editor's Cancel.
#pragma once

#include "ControllerWindow.h"

#include <memory>

class QButtonGroup;

namespace Ui {
class CQuKCableDualEditWindow;
}

class CQuKCableDualEditWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKCableDualEditWindow(QWidget* parent = nullptr);
    ~CQuKCableDualEditWindow() override;

    Ui::CQuKCableDualEditWindow* ui() const { return m_ui.get(); }
    // The type matrix: button id = row (0 normal, 1 LFE); the type is the row + 1.
    QButtonGroup* type() const { return m_type; }

private:
    std::unique_ptr<Ui::CQuKCableDualEditWindow> m_ui;
    QButtonGroup* m_type = nullptr;
};
