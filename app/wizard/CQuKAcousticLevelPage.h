// The acoustic settings wizard's page of the level of each other monitor against the reference. Driven by CQuKAcousticController;
// its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKAcousticLevelPage;
}

class CQuKAcousticLevelPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKAcousticLevelPage(QWidget* parent = nullptr);
    ~CQuKAcousticLevelPage() override;

    Ui::CQuKAcousticLevelPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKAcousticLevelPage> m_ui;
};
