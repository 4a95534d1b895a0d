// The acoustic settings wizard's page of the crossover and LFE of each subwoofer. Driven by CQuKAcousticController;
// its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKAcousticCrossoverPage;
}

class CQuKAcousticCrossoverPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKAcousticCrossoverPage(QWidget* parent = nullptr);
    ~CQuKAcousticCrossoverPage() override;

    Ui::CQuKAcousticCrossoverPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKAcousticCrossoverPage> m_ui;
};
