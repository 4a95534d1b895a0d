// The knob settings window: three check boxes that turn the USB knob's level, mute and
// bass-management-bypass functions off for the open setup, OK and Cancel. The main
// controller fills the boxes, and decides what the buttons do; the close box is Cancel.
#pragma once

#include "ControllerWindow.h"

#include <memory>

class QCheckBox;
class QPushButton;

namespace Ui {
class CQuKKnobSettingsWindow;
}

class CQuKKnobSettingsWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKKnobSettingsWindow(QWidget* parent = nullptr);
    ~CQuKKnobSettingsWindow() override;

    QCheckBox* levelBox() const;
    QCheckBox* muteBox() const;
    QCheckBox* bypassBox() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

signals:
    void okClicked();
    void cancelClicked();

private:
    std::unique_ptr<Ui::CQuKKnobSettingsWindow> m_ui;
};
