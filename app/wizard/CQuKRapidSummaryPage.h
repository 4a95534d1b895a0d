// The rapid wizard's summary page: each channel of the preset with the loudspeakers that
// play it. A page of CQuKRapidWizardConntroller; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKRapidSummaryPage;
}

class CQuKRapidSummaryPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKRapidSummaryPage(QWidget* parent = nullptr);
    ~CQuKRapidSummaryPage() override;

    Ui::CQuKRapidSummaryPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKRapidSummaryPage> m_ui;
};
