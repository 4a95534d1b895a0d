// The new-password window: the new setup password typed twice. Titled "SetSystemSetupPassword"
// when the setup has none yet, "Change System Setup Password" when it replaces one. The main
// controller decides what the buttons and the close box do.
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class CQuKPasswordWindowNew;
}

class CQuKPasswordWindowNew : public QDialog {
    Q_OBJECT
public:
    explicit CQuKPasswordWindowNew(QWidget* parent = nullptr);
    ~CQuKPasswordWindowNew() override;

    QLineEdit* firstField() const;
    QLineEdit* secondField() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;
    void setChecking(bool checking);
    // Empties both fields.
    void clearPasswords();
    void closeNow();

signals:
    void okClicked();
    void cancelClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::CQuKPasswordWindowNew> m_ui;
    bool m_closing = false;
};
