// What the windows that ask for the setup's password share: a password field and two buttons,
// application-modal. The controller decides what they do: OK and Cancel are signals of their own,
// and the close box and Escape ask through closeRequested(); the window goes only by closeNow().
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class KvtPasswordPrompt : public QDialog {
    Q_OBJECT
public:
    QLineEdit* passwordField() const { return m_field; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The buttons and the field off while the password is being checked.
    void setChecking(bool checking);
    // Empties the field (the typed text goes with it: QLineEdit keeps no copy of a cleared text,
    // and its undo history goes too).
    void clearPassword();
    // Hides the window for good (the controller's decision).
    void closeNow();

signals:
    void okClicked();
    void cancelClicked();
    void closeRequested();

protected:
    explicit KvtPasswordPrompt(QWidget* parent);
    // The form's controls, once the window's form is set up.
    void bindControls(QLineEdit* field, QPushButton* ok, QPushButton* cancel);
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Escape: as the close box, but not while a check runs

private:
    QLineEdit* m_field = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_closing = false;
};
