// The room-response window: the measured response of the loudspeaker being edited, its current
// filters and the corrected response (CQuKRealResponseView), refreshed once a second by a QTimer
// the controller owns, with the pointer's frequency and level read-out, the smoothing (none or
// 1/3 octave), the displayed response (primary position or the average of all) and the level span
// (70 or 35 dB). Help page 53. GUI thread.
//
// The acoustic editor opens it for a loudspeaker (loadIREWindowWithUniqID) and hands it the
// sensitivity slider's level (setTheGainLevel). Opening it again while it shows only brings it
// to the front; closing it stops the refresh.
#pragma once

#include "ControllerWindow.h"
#include "WindowController.h"

#include <QPointF>
#include <QTimer>

#include <atomic>
#include <memory>

namespace Ui {
class CQuKRealResponseWindow;
}
class CQuKRealResponseView;

class CQuKRealResponseWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKRealResponseWindow(QWidget* parent = nullptr);
    ~CQuKRealResponseWindow() override;
    Ui::CQuKRealResponseWindow* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::CQuKRealResponseWindow> m_ui;
};

class CQuKRealResponseController : public KvtWindowController {
    Q_OBJECT
public:
    explicit CQuKRealResponseController(QObject* parent = nullptr);
    ~CQuKRealResponseController() override;

    void loadIREWindowWithUniqID(int uniqueId);
    void setTheGainLevel(float level);

    void frequencySmoothing() { mLoadNewData.store(true); }
    void displayedResponse() { mLoadNewData.store(true); }
    void changeInGainScale();
    void closeButtonClicked();
    // The pointer over the view at `point` (view coordinates): the read-out fields follow.
    void mouseMoved(QPointF point);

    bool isThirdOctaveSmoothingEnabled() const;
    bool isMultiPointEnabled() const;
    void disableAndDeselectMultipoint();
    void setIREWindowVisible(bool visible);
    bool isIREWindowVisible() const { return mWindowVisible.load(); }

    int getHelpPageForWindow(const QWidget* window) const override;
    void KVTHelp();

    CQuKRealResponseWindow* window() const { return m_window.get(); }
    CQuKRealResponseView* view() const;
    bool refreshing() const { return m_refresh.isActive(); }
    // Tests: the refresh interval.
    void setRefreshInterval(int ms) { m_refresh.setInterval(ms); }

private:
    void refresh();

    std::unique_ptr<CQuKRealResponseWindow> m_window;
    QTimer m_refresh;
    std::atomic<bool> mWindowVisible{false};
    std::atomic<bool> mLoadNewData{false};
};
