// A filter field of the acoustic editor's loudspeaker window: as the subwoofer window's
// (CQuKEditFieldText), but a click selects the filter through the system controller's
// selectNotchDownLS, which the acoustic editor installs (SetSelectNotchDownLS).
#pragma once

#include "CQuKEditFieldText.h"

class CQuKEditFieldTextLS : public CQuKEditFieldText {
    Q_OBJECT
public:
    explicit CQuKEditFieldTextLS(QWidget* parent = nullptr);

    static void SetSelectNotchDownLS(NotchHandler handler);

protected:
    void selectNotch() override;
};
