// The calibration graph of the optimisation tab: the curves of one loudspeaker on a logarithmic
// frequency axis from 10 Hz (left edge) to 24000 Hz (right edge), +30 dB at the top, -40 dB at the
// bottom, 0 dB three sevenths down. Blue the filtered level, green the corrected level, red the
// measured level, drawn in that order over a grid of our own.
//
// The view keeps pointers to the caller's arrays (the calibration controller's), no copy; the
// caller redraws. Nothing is drawn but the grid while an array is missing or the count is 0 or
// above 32768. At most one point per pixel column goes into a path.
#pragma once

#include <QWidget>

class CQuKTunevoGraphView : public QWidget {
    Q_OBJECT
public:
    explicit CQuKTunevoGraphView(QWidget* parent = nullptr);

    void setFreq(const float* values) { mFreq = values; }
    void setMeas_db(const float* values) { mMeas_db = values; }
    void setFilteredDb(const float* values) { mFiltered_db = values; }
    void setFixedDb(const float* values) { mFixed_db = values; }
    void setLen(unsigned len) { mLen = len; }
    unsigned len() const { return mLen; }
    // Whether the curves would be drawn now.
    bool drawsCurves() const;

    QSize sizeHint() const override { return {500, 211}; }
    QSize minimumSizeHint() const override { return {300, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const float* mFreq = nullptr;
    const float* mMeas_db = nullptr;
    const float* mFiltered_db = nullptr;
    const float* mFixed_db = nullptr;
    unsigned mLen = 0;
};

// The grid behind a response graph: decade and octave lines from 10 Hz to 24 kHz with their
// labels, level lines every 10 dB of `span` (70 or 35) with 0 dB three sevenths down. Shared by
// the calibration graph and the room-response view.
class QPainter;
void KvtDrawResponseGrid(QPainter& painter, const QRect& area, int span, bool labels);
