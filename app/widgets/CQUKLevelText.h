// A level text whose keys mark the setup as changed: as a level field (CQuKMyTextField), but the
// stepped level is applied through "Click", so a save is owed.
#pragma once

#include "CQuKMyTextField.h"

class CQUKLevelText : public CQuKMyTextField {
    Q_OBJECT
public:
    explicit CQUKLevelText(QWidget* parent = nullptr);

protected:
    bool stepLevel(int direction) override;
};
