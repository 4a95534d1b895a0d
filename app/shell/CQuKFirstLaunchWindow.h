// The first-launch window, shown while no setup wizard was ever completed: it leads to the setup wizard.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKFirstLaunchWindow;
}

class CQuKFirstLaunchWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKFirstLaunchWindow(QWidget* parent = nullptr);
    ~CQuKFirstLaunchWindow() override;

    Ui::CQuKFirstLaunchWindow& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKFirstLaunchWindow> m_ui;
};
