// The acoustic settings wizard's page of the summary of every loudspeaker's acoustic settings. Driven by CQuKAcousticController;
// its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKAcousticSummaryPage;
}

class CQuKAcousticSummaryPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKAcousticSummaryPage(QWidget* parent = nullptr);
    ~CQuKAcousticSummaryPage() override;

    Ui::CQuKAcousticSummaryPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKAcousticSummaryPage> m_ui;
};
