// The content of the system setup window's drawer: it draws nothing of its own; the scroll wheel
// over it moves the main level one position a notch (away from the user louder) and applies it.
#pragma once

#include "LevelControl.h"

#include <QWidget>

class CQuKDrawerContentView : public QWidget {
    Q_OBJECT
public:
    explicit CQuKDrawerContentView(QWidget* parent = nullptr);

    // The main slider and the controller that applies it: the system level.
    void setSlider(KvtLevelControl* slider) { m_pSlider = slider; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    KvtLevelControl* m_pSlider = nullptr;
    KvtWheelNotches m_notches;
};
