// The setup wizard's password window: the password of a protected setup file asked for before the
// new setup is saved over it. Application-modal over the wizard's last page; the pending save
// (WizardPendingSave.h) decides what OK and Cancel do.
#pragma once

#include "KvtPasswordPrompt.h"

#include <memory>

namespace Ui {
class CQuKWizardPasswordWindow;
}

class CQuKWizardPasswordWindow : public KvtPasswordPrompt {
    Q_OBJECT
public:
    explicit CQuKWizardPasswordWindow(QWidget* parent = nullptr);
    ~CQuKWizardPasswordWindow() override;

    // The file whose password is asked for, shown as plain text.
    void setFile(const QString& path);

private:
    std::unique_ptr<Ui::CQuKWizardPasswordWindow> m_ui;
};
