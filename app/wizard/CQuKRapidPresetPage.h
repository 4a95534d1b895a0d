// The rapid wizard's preset page: the list of the fourteen cabling presets. A page of CQuKRapidWizardConntroller; its close box asks the controller.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKRapidPresetPage;
}

class CQuKRapidPresetPage : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKRapidPresetPage(QWidget* parent = nullptr);
    ~CQuKRapidPresetPage() override;

    Ui::CQuKRapidPresetPage& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKRapidPresetPage> m_ui;
};
