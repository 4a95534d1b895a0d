// The acoustic settings wizard's page of the placement and distance of each monitor. Driven by CQuKAcousticController;
// its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKAcousticPlacementPage;
}

class CQuKAcousticPlacementPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKAcousticPlacementPage(QWidget* parent = nullptr);
    ~CQuKAcousticPlacementPage() override;

    Ui::CQuKAcousticPlacementPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKAcousticPlacementPage> m_ui;
};
