// A level field: the main and preset level texts of the main level window. Page Up raises the
// main level by half a step and Page Down lowers it; Up and Down do the same while the selection
// text is bordered (else they are the field's). The level is then applied without marking the
// setup as changed (the system level's updateSliderNoSave). A click unborders the selection text.
// Other keys are the field's.
#pragma once

#include <QLineEdit>

class CQuKSelectedText;
class KvtLevelControl;

class CQuKMyTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit CQuKMyTextField(QWidget* parent = nullptr);

    // The main slider and the controller that applies it: the system level.
    void setSlider(KvtLevelControl* slider) { m_pSlider = slider; }
    KvtLevelControl* slider() const { return m_pSlider; }
    // The selection text whose border says whether the arrows step the level.
    void setSelectionText(CQuKSelectedText* text) { m_pText = text; }
    CQuKSelectedText* selectionText() const { return m_pText; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // One level key: `direction` +1 or -1. Returns whether it was taken.
    virtual bool stepLevel(int direction);

    KvtLevelControl* m_pSlider = nullptr;
    CQuKSelectedText* m_pText = nullptr;
};
