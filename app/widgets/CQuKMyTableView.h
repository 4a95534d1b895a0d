// A table of the system setup window (cables, groups, loudspeakers) that keeps the level's keys:
// Shift with the digit key 1, 2 or 3 recalls that preset; Page Up raises the main level by half a
// step and Page Down lowers it, Up and Down too while the selection text is bordered (else they
// move the table's selection), applied without marking the setup as changed ("ClickNoSave").
// A click unborders the selection text. Other keys are the table's.
#pragma once

#include <QTableView>

class CQuKSelectedText;
class KvtLevelControl;

class CQuKMyTableView : public QTableView {
    Q_OBJECT
public:
    explicit CQuKMyTableView(QWidget* parent = nullptr);

    // The main slider and the presets: the system level.
    void setSlider(KvtLevelControl* slider) { m_pSlider = slider; }
    void setSelectionText(CQuKSelectedText* text) { m_pText = text; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    KvtLevelControl* m_pSlider = nullptr;
    CQuKSelectedText* m_pText = nullptr;
};
