// The introduction page: the manual or the rapid wizard. A page of the setup wizard,
// driven by CQuKWizardController; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKWizardIntroPage;
}

class CQuKWizardIntroPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKWizardIntroPage(QWidget* parent = nullptr);
    ~CQuKWizardIntroPage() override;

    Ui::CQuKWizardIntroPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKWizardIntroPage> m_ui;
};
