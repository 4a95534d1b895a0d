// The editor of a two-channel cable (digital single-wire mode): the names of its channels A and B
// and the type of each (normal, LFE, not in use), in a box titled with the cable's number. The
// system controller fills it and acts on its buttons (CableGroupEditing.cpp); its close box is
// the editor's Cancel.
#pragma once

#include "ControllerWindow.h"

#include <memory>

class QButtonGroup;

namespace Ui {
class CQuKCableSingleEditWindow;
}

class CQuKCableSingleEditWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKCableSingleEditWindow(QWidget* parent = nullptr);
    ~CQuKCableSingleEditWindow() override;

    Ui::CQuKCableSingleEditWindow* ui() const { return m_ui.get(); }
    // The type matrices: button id = row (0 normal, 1 LFE, 2 not in use).
    QButtonGroup* typeA() const { return m_typeA; }
    QButtonGroup* typeB() const { return m_typeB; }

private:
    std::unique_ptr<Ui::CQuKCableSingleEditWindow> m_ui;
    QButtonGroup* m_typeA = nullptr;
    QButtonGroup* m_typeB = nullptr;
};
