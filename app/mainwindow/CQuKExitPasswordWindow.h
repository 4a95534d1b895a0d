// The window that asks for the setup's password before the changes are saved on the way out: a
// password field and two buttons. The system controller decides what the buttons and the close
// box do (finished() is never emitted for them: OK and Cancel are signals of their own, and the
// close box asks through closeRequested()).
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class CQuKExitPasswordWindow;
}

class CQuKExitPasswordWindow : public QDialog {
    Q_OBJECT
public:
    explicit CQuKExitPasswordWindow(QWidget* parent = nullptr);
    ~CQuKExitPasswordWindow() override;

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
    std::unique_ptr<Ui::CQuKExitPasswordWindow> m_ui;
    bool m_closing = false;
};
