// The room-response view: the measured (red), filter (blue) and corrected (green) response of one
// loudspeaker over a grid of our own (RoomResponse.h has the curves and the geometry).
//
// A load reads the loudspeaker's ".zqn" (1/3-octave smoothing) or ".zqm" file from the setup's
// calibration folder and, on the window's first load, its level and make-up level from the
// engine; the engine's filter curve is asked for at every refresh. Both are EngineWorker jobs
// whose results come back through the GUI inbox; the view draws what it holds. A missing file
// shows "Cannot_Open_File" with its path, and the view then draws no curve until a later load
// finds the file.
#pragma once

#include "CurveFiles.h"
#include "RoomResponse.h"

#include <QPointer>
#include <QWidget>

#include <mutex>
#include <vector>

class CQuKRealResponseController;
class QLabel;
class QLineEdit;

class CQuKRealResponseView : public QWidget {
    Q_OBJECT
public:
    explicit CQuKRealResponseView(QWidget* parent = nullptr);

    void setIREditorWindowController(CQuKRealResponseController* controller);
    // The live gain level of the acoustic editor, added to the corrected curve.
    void setTheGainLevel(float level);
    float gainLevel() const;
    void setSerialToZero();
    // Reads the loudspeaker's response file (and, when Serial is 0, its levels), then redraws.
    void loadTheDataWithUniqID(int uniqueId);
    // The same loudspeaker again (another smoothing or displayed response).
    void loadNewData();
    // The engine's filter curve asked for again, then a redraw (one request at a time).
    void refreshFilter();
    // The span's labels (`labels`, 8 from the top) and scale.
    void setTheGainPoints(bool span70, const std::vector<QLabel*>& labels);
    // The pointer's read-out at `point` (view coordinates).
    void mouseMovedToPoint(QPointF point, QLineEdit* frequencyField, QLineEdit* gainField) const;
    void closeIREditor() { }

    // What the view holds (tests and benches).
    int serial() const { return Serial; }
    bool noData() const { return No_Data; }
    bool loading() const { return m_loading > 0; }
    bool filterPending() const { return m_filterPending; }
    const calibration::ResponseFile& file() const { return m_file; }
    const calibration::Curve& measuredCurve() const { return m_red; }
    calibration::ResponseGeometry geometry() const;
    bool subwoofer() const { return m_subwoofer; }
    // Benches: the filter curve as the engine would give it, and a response as read from a file.
    void setFilterResponse(std::vector<float> filter, bool subwoofer);
    void setResponseFile(calibration::ResponseFile file);

    QSize sizeHint() const override { return {500, 211}; }
    QSize minimumSizeHint() const override { return {300, 140}; }

signals:
    void dataLoaded();
    void filterRefreshed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void prepareMeasured();

    QPointer<CQuKRealResponseController> mController;
    calibration::ResponseFile m_file;
    calibration::Curve m_red, m_green, m_blue;
    std::vector<calibration::PathPoint> m_points;
    std::vector<float> FilterResponse;
    bool m_subwoofer = false;
    float auto_level = 0.0f, make_up = 0.0f;
    mutable std::mutex m_levelMutex;
    float Level = 0.0f; // under m_levelMutex
    int Serial = 0;
    bool first = false;
    bool No_Data = true;
    bool m_span70 = true;
    bool m_smoothing = true;
    int m_loading = 0;
    bool m_filterPending = false;
    uint64_t m_loadNumber = 0;
};
