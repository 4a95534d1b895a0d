// The selection text: the frame round the selected group's name in the main level window. It is
// bordered while the level has the keyboard: a click on it borders it (and gives it the keyboard),
// so does every main level action, and a click on another level control unborders it.
//
// While bordered, Page Up or Up raise the level by half a step and Page Down or Down lower it,
// applied without marking the setup as changed ("ClickNoSave"); the key then goes on to the
// widgets round it. Unbordered, its keys are the frame's.
#pragma once

#include <QFrame>

class KvtLevelControl;

class CQuKSelectedText : public QFrame {
    Q_OBJECT
public:
    explicit CQuKSelectedText(QWidget* parent = nullptr);

    void setSlider(KvtLevelControl* slider) { m_pSlider = slider; }
    KvtLevelControl* slider() const { return m_pSlider; }

    bool isBordered() const { return frameShape() == QFrame::Box; }
    void setBordered(bool bordered);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    KvtLevelControl* m_pSlider = nullptr;
};

// What every level control does on a click: the level no longer has the keyboard.
inline void KvtUnborder(CQuKSelectedText* text)
{
    if (text != nullptr)
        text->setBordered(false);
}
