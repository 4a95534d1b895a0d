// The calibration window "Tunevo": tab 0 measurement (microphone serial and sound input, one or
// more microphone positions with their buttons and check marks, the log and the progress bar),
// tab 1 optimisation (the list of measured loudspeakers); Help and the calculation's buttons
// below the tabs. The controls are the outlets of the form (ui()); CQuKTunevoController drives
// them.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKTunevoWindow;
}

class CQuKTunevoWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKTunevoWindow(QWidget* parent = nullptr);
    ~CQuKTunevoWindow() override;

    Ui::CQuKTunevoWindow* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::CQuKTunevoWindow> m_ui;
};
