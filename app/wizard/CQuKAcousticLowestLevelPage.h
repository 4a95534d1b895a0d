// The acoustic settings wizard's page of the choice of the reference loudspeaker for level matching. Driven by CQuKAcousticController;
// its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKAcousticLowestLevelPage;
}

class CQuKAcousticLowestLevelPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKAcousticLowestLevelPage(QWidget* parent = nullptr);
    ~CQuKAcousticLowestLevelPage() override;

    Ui::CQuKAcousticLowestLevelPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKAcousticLowestLevelPage> m_ui;
};
