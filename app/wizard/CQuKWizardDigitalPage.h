// The digital-mode page: two channels (A and B) or one channel per cable. A page of the setup wizard,
// driven by CQuKWizardController; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKWizardDigitalPage;
}

class CQuKWizardDigitalPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKWizardDigitalPage(QWidget* parent = nullptr);
    ~CQuKWizardDigitalPage() override;

    Ui::CQuKWizardDigitalPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKWizardDigitalPage> m_ui;
};
