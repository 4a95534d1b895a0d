// The cable page: the names and types of the current cable's channels. A page of the setup wizard,
// driven by CQuKWizardController; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKWizardCablePage;
}

class CQuKWizardCablePage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKWizardCablePage(QWidget* parent = nullptr);
    ~CQuKWizardCablePage() override;

    Ui::CQuKWizardCablePage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKWizardCablePage> m_ui;
};
