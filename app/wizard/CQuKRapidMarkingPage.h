// The rapid wizard's marking page: the loudspeaker that plays its identification sound and
// the preset's channels still free for it. A page of CQuKRapidWizardConntroller; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKRapidMarkingPage;
}

class CQuKRapidMarkingPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKRapidMarkingPage(QWidget* parent = nullptr);
    ~CQuKRapidMarkingPage() override;

    Ui::CQuKRapidMarkingPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKRapidMarkingPage> m_ui;
};
