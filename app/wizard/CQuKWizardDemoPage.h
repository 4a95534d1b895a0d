// The demo page: how many monitors and subwoofers demo mode simulates. A page of the setup wizard,
// driven by CQuKWizardController; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKWizardDemoPage;
}

class CQuKWizardDemoPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKWizardDemoPage(QWidget* parent = nullptr);
    ~CQuKWizardDemoPage() override;

    Ui::CQuKWizardDemoPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKWizardDemoPage> m_ui;
};
