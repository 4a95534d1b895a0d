// The main level window: the main level slider with its level and SPL texts, the three preset
// sliders with their texts and buttons, mute-all, dim and subwoofer bypass (each twice: the full
// window's and the fader-only window's), the dB display's check box and opacity, the group outline,
// and the status lines (loudspeaker count, network status, video delay, audio type).
//
// The fader-only window is this window shrunk to its fader column (205 x 580). The controls are
// the outlets of the form (ui()); the level operations that drive them are KvtSystemLevel's.
//
// The scroll wheel anywhere over the window (its sliders too) moves the main level one position
// a notch, away from the user louder, under the level window rule (moveMainSlider).
#pragma once

#include "ControllerWindow.h"
#include "LevelControl.h"

#include <QString>

#include <memory>

namespace Ui {
class CQuKMainWindow;
}

class CQuKMainWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKMainWindow(QWidget* parent = nullptr);
    ~CQuKMainWindow() override;

    Ui::CQuKMainWindow* ui() const { return m_ui.get(); }

    // The status lines the status worker's results fill.
    void setStatusTexts(const QString& count, const QString& network, const QString& videoDelay);

    // The two layouts: the fader column alone, or the whole window.
    void showFaderColumnOnly(bool faderOnly);
    bool isFaderOnly() const;

    // The main slider and the controller that moves it for the scroll wheel: the system level.
    void setSlder(KvtLevelControl* controller) { m_pController = controller; }
    KvtLevelControl* levelControl() const { return m_pController; }

    // The fader column back in its place at the window's left edge, after the system setup
    // window's panel held it.
    void restoreFaderColumn(QWidget* column);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::CQuKMainWindow> m_ui;
    KvtLevelControl* m_pController = nullptr;
    KvtWheelNotches m_wheelNotches;
};
