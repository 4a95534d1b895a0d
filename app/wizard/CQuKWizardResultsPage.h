// The results page: each channel with the loudspeakers that play it. A page of the setup wizard,
// driven by CQuKWizardController; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKWizardResultsPage;
}

class CQuKWizardResultsPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKWizardResultsPage(QWidget* parent = nullptr);
    ~CQuKWizardResultsPage() override;

    Ui::CQuKWizardResultsPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKWizardResultsPage> m_ui;
};
