// A Q slider of the acoustic editor (the subwoofer's and the loudspeaker's filter quality): it
// tracks the mouse as any slider, and once the mouse is released the system controller's
// performMouseUp runs (the acoustic editor hands it over with setSelf).
#pragma once

#include <QSlider>

#include <functional>

class CQuKSliderCell : public QSlider {
    Q_OBJECT
public:
    explicit CQuKSliderCell(QWidget* parent = nullptr);
    explicit CQuKSliderCell(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The controller's performMouseUp, run after each mouse-up on the slider (empty: nothing).
    void setSelf(std::function<void()> performMouseUp) { m_performMouseUp = std::move(performMouseUp); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_performMouseUp;
};
