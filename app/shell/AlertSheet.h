// Alert sheets and panels with the system's answer codes: 1 for the default button, 0 for the
// alternate, -1 for the other button. Texts are translation keys, shown as plain text.
//
// The alert is window-modal on the window given (a sheet), application-modal when none is given
// (a panel); it returns at once and `done` runs on the GUI thread with the answer when it is
// dismissed.
// The message box's object name is its message key; its buttons are named "defaultButton",
// "alternateButton" and "otherButton".
#pragma once

#include <functional>

class QMessageBox;
class QWidget;

struct AlertTexts {
    const char* title = nullptr; // keys for qtTrId
    const char* message = nullptr;
    const char* defaultButton = "OK_String";
    const char* alternateButton = nullptr; // none when null
    const char* otherButton = nullptr;
};

QMessageBox* ShowAlertSheet(QWidget* window, const AlertTexts& texts, std::function<void(int answer)> done = {});
