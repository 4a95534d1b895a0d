// The old-password window: the setup's password asked for before a gated action goes on. A
// password field and two buttons; the main controller decides what they do (OK and Cancel are
// signals of their own, the close box and Escape ask through closeRequested()).
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class CQuKPasswordWindowOld;
}

class CQuKPasswordWindowOld : public QDialog {
    Q_OBJECT
public:
    explicit CQuKPasswordWindowOld(QWidget* parent = nullptr);
    ~CQuKPasswordWindowOld() override;

    QLineEdit* passwordField() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;
    // The buttons and the field off while the password is being checked.
    void setChecking(bool checking);
    // Empties the field (the typed text goes with it).
    void clearPassword();
    // Hides the window for good (the controller's decision).
    void closeNow();

signals:
    void okClicked();
    void cancelClicked();
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Escape: as the close box

private:
    std::unique_ptr<Ui::CQuKPasswordWindowOld> m_ui;
    bool m_closing = false;
};
