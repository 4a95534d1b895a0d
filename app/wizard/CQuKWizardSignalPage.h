// The signal-type page: digital or analog. A page of the setup wizard,
// driven by CQuKWizardController; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKWizardSignalPage;
}

class CQuKWizardSignalPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKWizardSignalPage(QWidget* parent = nullptr);
    ~CQuKWizardSignalPage() override;

    Ui::CQuKWizardSignalPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKWizardSignalPage> m_ui;
};
