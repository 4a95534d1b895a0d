// The acoustic settings wizard's page of the distance, level and phase of each subwoofer. Driven by CQuKAcousticController;
// its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKAcousticSubPhasePage;
}

class CQuKAcousticSubPhasePage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKAcousticSubPhasePage(QWidget* parent = nullptr);
    ~CQuKAcousticSubPhasePage() override;

    Ui::CQuKAcousticSubPhasePage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKAcousticSubPhasePage> m_ui;
};
