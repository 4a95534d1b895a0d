// The list of cables, with Delete. A page of the setup wizard,
// driven by CQuKWizardController; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKWizardCableListPage;
}

class CQuKWizardCableListPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKWizardCableListPage(QWidget* parent = nullptr);
    ~CQuKWizardCableListPage() override;

    Ui::CQuKWizardCableListPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKWizardCableListPage> m_ui;
};
