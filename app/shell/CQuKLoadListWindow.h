// The load list: the setups opened recently, as the engine's recent list holds them.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKLoadListWindow;
}

class CQuKLoadListWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKLoadListWindow(QWidget* parent = nullptr);
    ~CQuKLoadListWindow() override;

    Ui::CQuKLoadListWindow& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKLoadListWindow> m_ui;
};
