// The phase-alignment window "Syntrel": ten rows (subwoofer, crossover, channel, partner monitor,
// phase), the identification button, the progress bar with the countdown, and Help, Cancel,
// Finish and Calibrate. The controls are the outlets of the form (ui()); CQuKSyntrelController
// drives them. The subwoofer fields are CQuKTextFieldSyntrel: a click on an enabled one makes
// that subwoofer play its identification sound.
#pragma once

#include "ControllerWindow.h"

#include <QLineEdit>
#include <QMouseEvent>

#include <memory>

namespace Ui {
class CQuKSyntrelWindow;
}

class CQuKTextFieldSyntrel : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        if (isEnabled())
            emit clicked();
    }
};

class CQuKSyntrelWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKSyntrelWindow(QWidget* parent = nullptr);
    ~CQuKSyntrelWindow() override;

    Ui::CQuKSyntrelWindow* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::CQuKSyntrelWindow> m_ui;
};
