/*
 * Maps frequency to x by its logarithm and level to y with 0 dB at three sevenths of the height.
 * paintEvent repeats the grid's formulas for a span of 70, so both must change together or the
 * curves no longer match the lines behind them. The grid and level labels come first; drawsCurves
 * then decides whether the arrays may be read at all.
 */
#include "CQuKTunevoGraphView.h"

#include "CurveFiles.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Decades from 10 Hz to 24000 Hz, about 3.38: in a width of 500, 1000 Hz falls at 2 * 500 / 3.38,
// column 295.
const double kDecades = std::log10(2400.0);

} // namespace

void KvtDrawResponseGrid(QPainter& painter, const QRect& area, int span, bool labels)
{
    painter.fillRect(area, QColor(250, 250, 248));
    const double w = area.width();
    const double h = area.height();
    QPen minor(QColor(222, 222, 222));
    QPen major(QColor(190, 190, 190));
    const double freqs[] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    QFont font = painter.font();
    // The painter keeps this font on return, and paintEvent's level labels are drawn with it.
    font.setPointSizeF(7.5);
    painter.setFont(font);
    for (double f : freqs) {
        const double x = area.left() + (std::log10(f) - 1.0) * w / kDecades;
        const bool decade = std::fabs(std::log10(f) - std::round(std::log10(f))) < 1e-9;
        painter.setPen(decade ? major : minor);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        if (labels && f < 20000) {
            painter.setPen(QColor(120, 120, 120));
            const QString text = f >= 1000 ? QStringLiteral("%1k").arg(f / 1000) : QString::number(f);
            painter.drawText(QPointF(x + 2, area.bottom() - 3), text);
        }
    }
    const double zero = area.top() + h * 3.0 / 7.0;
    const double perDb = h / span;
    const int step = span >= 70 ? 10 : 5;
    for (int dB = -40; dB <= 30; dB += step) {
        const double y = zero - dB * perDb;
        // A span of 35 shows +15 to -20 dB, so the loop's other levels are skipped; the half pixel
        // keeps the edge lines despite rounding.
        if (y < area.top() - 0.5 || y > area.bottom() + 0.5)
            continue;
        painter.setPen(dB == 0 ? QPen(QColor(150, 150, 150)) : minor);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
}

CQuKTunevoGraphView::CQuKTunevoGraphView(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Calibration curves"));
}

bool CQuKTunevoGraphView::drawsCurves() const
{
    return mFreq != nullptr && mMeas_db != nullptr && mFiltered_db != nullptr && mFixed_db != nullptr && mLen > 0 &&
        mLen <= static_cast<unsigned>(calibration::kCurvePoints);
}

void CQuKTunevoGraphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KvtDrawResponseGrid(painter, rect(), 70, true);
    painter.setPen(QColor(120, 120, 120));
    // +30 and -40 get no label: the first would lie above the widget, the second would run into
    // the frequency labels.
    for (int dB = 20; dB >= -30; dB -= 10) {
        const double y = 3.0 * height() / 7.0 - dB * height() / 70.0;
        painter.drawText(QPointF(3, y - 2),
                         dB > 0 ? QStringLiteral("+%1 dB").arg(dB) : QStringLiteral("%1 dB").arg(dB));
    }
    if (!drawsCurves())
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const double w = width();
    const double h = height();
    struct Line {
        const float* level;
        QColor colour;
        int leftEdge; // a point at or left of this column starts at the left edge
    };
    const Line lines[] = {
        {mFiltered_db, QColor(30, 80, 220), 0},
        {mFixed_db, QColor(20, 150, 40), 0},
        {mMeas_db, QColor(210, 30, 30), 10},
    };
    for (const Line& line : lines) {
        QPainterPath path;
        bool started = false;
        bool atLeftEdge = false;
        int lastColumn = -1;
        for (unsigned i = 0; i < mLen; ++i) {
            const float f = mFreq[i];
            const float level = line.level[i];
            // Written as a negation so that NaN fails too; the path then joins the neighbours of a
            // skipped point.
            if (!(f > 0.0f) || !std::isfinite(f) || !std::isfinite(level))
                continue;
            const int x = static_cast<int>((std::log10(f) - 1.0) * w / kDecades);
            const int y = static_cast<int>(3.0 * h / 7.0 - level * h / 70.0);
            // Also takes points below 10 Hz, whose column is negative. In a width of 500 the
            // measured curve's limit of 10 takes in everything below about 11.9 Hz.
            if (x <= line.leftEdge) {
                path.moveTo(0, y);
                started = true;
                atLeftEdge = true;
                continue;
            }
            // The first point of a column stands for it. Only the previous column is compared, so
            // this relies on ascending frequencies.
            if (x == lastColumn)
                continue;
            lastColumn = x;
            // The first point right of the edge sets the start to its own level, so the curve
            // begins with a horizontal stretch from column 0.
            if (!started || atLeftEdge) {
                path.moveTo(0, y);
                started = true;
                atLeftEdge = false;
            }
            path.lineTo(x, y);
        }
        painter.setPen(QPen(line.colour, 1));
        painter.drawPath(path);
    }
}
