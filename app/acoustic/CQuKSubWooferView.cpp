/*
 * Draws the subwoofer's response graph and turns drags of its notch handles into frequency and
 * gain values. setUpDrawing asks for a response through a hook unless a drag is under way; the
 * answer enters by setResponse, which rebuilds the two curve paths and, if an apply is owed,
 * paints the reference picture from them. render stacks that picture, the present curve and the
 * handles. m_dragCode ties this together: a press on a handle sets it, moves act on it, and the
 * release clears it before asking for the response.
 */
#include "CQuKSubWooferView.h"

#include "CQuKLoudspeakerView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>

using namespace kvt_subgraph;
using kvt_graph::Point;

namespace {

const QColor kCurrentCurve(0, 120, 0);
const QColor kReferenceCurve(Qt::blue);
const QColor kAboveCrossover(Qt::red);
const QColor kSelectionLine(0, 120, 0);
const QColor kNotchColours[kNotches] = {QColor(95, 197, 245), QColor(Qt::green), QColor(Qt::yellow), QColor(Qt::red)};

// Joins the points with straight lines; an empty list gives an empty path, which draws nothing, so
// either side of the crossover may have no points.
QPainterPath PathOf(const std::vector<Point>& points, const std::function<QPointF(const Point&)>& toView)
{
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            path.moveTo(toView(points[i]));
        else
            path.lineTo(toView(points[i]));
    }
    return path;
}

} // namespace

CQuKSubWooferView::CQuKSubWooferView(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Subwoofer response graph"));
    // Qt does not clear the widget before painting, so render must cover all of it; the full-size
    // picture it draws first does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CQuKSubWooferView::sizeHint() const
{
    return QSize(kLeft + int(kPlotWidth) + kRight, kTop + int(kvt_graph::kPlotHeight) + kBottom);
}

QRectF CQuKSubWooferView::plotRect() const { return QRectF(kLeft, kTop, kPlotWidth, kvt_graph::kPlotHeight); }

// Plot coordinates start at the plot's lower left corner with y upwards: with a height of 200,
// view point (136, 108) becomes (100, 100). toView is the exact inverse.
Point CQuKSubWooferView::toPlot(const QPointF& p) const
{
    return {p.x() - kLeft, kTop + kvt_graph::kPlotHeight - p.y()};
}

QPointF CQuKSubWooferView::toView(const Point& p) const { return {kLeft + p.x, kTop + kvt_graph::kPlotHeight - p.y}; }

void CQuKSubWooferView::initialize(const std::vector<NotchValues>& notches)
{
    m_selected = 1;
    m_dragCode = 0;
    m_values = {};
    for (int i = 0; i < kNotches && i < int(notches.size()); ++i)
        setNotch(i, notches[size_t(i)]);
}

// Takes the notch counted from 0, while selection and drag codes count from 1. No hook is called,
// so values loaded from the engine are not sent back to it.
void CQuKSubWooferView::setNotch(int notch, const NotchValues& values)
{
    if (notch < 0 || notch >= kNotches)
        return;
    // The comparison also matches -0.0, so a negative zero is stored as plain zero.
    m_values[size_t(notch)] = {values.hz, values.dB == 0.0 ? 0.0 : values.dB, ShownQ(values.q)};
    placeHandle(notch);
}

void CQuKSubWooferView::changeBassRollOff(const std::vector<NotchValues>& notches)
{
    for (int i = 0; i < kNotches && i < int(notches.size()); ++i)
        setNotch(i, notches[size_t(i)]);
    // The drag must end before setUpDrawing, which asks for no response while one is under way.
    m_dragCode = 0;
    setUpDrawing();
}

void CQuKSubWooferView::placeHandle(int notch)
{
    const NotchValues& v = m_values[size_t(notch)];
    m_handles[size_t(notch)] = HandleOf(v.hz, v.dB);
}

void CQuKSubWooferView::setSelectedNotch(int notch)
{
    if (notch < 1 || notch > kNotches)
        return;
    m_selected = notch;
    setUpDrawing();
}

// m_selected stays within 1 to kNotches, so the index is valid. The handle need not move, as its
// place depends on frequency and gain only. The view is not redrawn here.
double CQuKSubWooferView::updateQ(double q)
{
    NotchValues& v = m_values[size_t(m_selected - 1)];
    v.q = ShownQ(q);
    if (m_hooks.setNotch)
        m_hooks.setNotch(m_selected - 1, v.hz, v.dB, v.q, true);
    return v.q;
}

void CQuKSubWooferView::apply()
{
    // Set before the request, since the hook may call setResponse before it returns. During a drag
    // the request is skipped and the flag waits for the response asked for at mouse-up.
    m_applyOwed = true;
    setUpDrawing();
}

void CQuKSubWooferView::setUpDrawing()
{
    // Every redraw outside a drag computes the response again (the crossover may have moved).
    if (m_dragCode == 0 && m_hooks.wantResponse)
        m_hooks.wantResponse();
    redraw();
}

// valuesChanged runs inside every redraw, so its handler must not unconditionally call anything
// that redraws, such as setSelectedNotch, or the two would call each other without end.
void CQuKSubWooferView::redraw()
{
    update();
    if (m_hooks.valuesChanged)
        m_hooks.valuesChanged();
}

void CQuKSubWooferView::setResponse(const std::vector<double>& response)
{
    // A response too short for the curve is dropped whole: the old curve stays, and an owed apply
    // stays owed.
    if (int(response.size()) < kEndBin + 1)
        return;
    m_response = response;
    // Comes before makeReference, which paints the paths built here.
    rebuildCurve();
    if (m_applyOwed) {
        m_applyOwed = false;
        makeReference();
    }
    redraw();
}

void CQuKSubWooferView::rebuildCurve()
{
    // The crossover is read anew for each response, so the split follows the menu; without the
    // hook the tag is 0.
    m_curveTag = m_hooks.crossoverTag ? ShownCrossoverTag(m_hooks.crossoverTag()) : 0;
    const Curve curve = CurvePoints(m_response.data(), m_curveTag);
    auto view = [this](const Point& p) { return toView(p); };
    m_below = PathOf(curve.below, view);
    m_above = PathOf(curve.above, view);
    m_pointsBelow = int(curve.below.size());
    m_pointsAbove = int(curve.above.size());
}

void CQuKSubWooferView::drawBackground(QPainter& painter) const
{
    const QRectF plot = plotRect();
    CQuKLoudspeakerView::drawGrid(painter, rect(), plot, [&](QPainter& p) {
        // Frequency lines every 10 Hz from 10 to 150 Hz, labelled at 10, 20, 50, 100 and 150.
        for (int hz = 10; hz <= 150; hz += 10) {
            const double x = plot.left() + XOfFrequency(hz);
            const bool labelled = hz == 10 || hz == 20 || hz == 50 || hz == 100 || hz == 150;
            p.setPen(QPen(labelled ? QColor(150, 150, 150) : QColor(215, 215, 215), 1));
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            if (labelled) {
                p.setPen(Qt::black);
                p.drawText(QRectF(x - 20, plot.bottom() + 2, 40, kBottom - 2), Qt::AlignHCenter | Qt::AlignTop,
                           QString::number(hz));
            }
        }
    });
}

// Paints grid and curve into one picture of the view's present size, with both parts of the curve
// in the reference colour.
void CQuKSubWooferView::makeReference()
{
    QImage picture(size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    drawBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(plotRect());
    painter.setPen(QPen(kReferenceCurve, 2));
    painter.drawPath(m_below);
    painter.drawPath(m_above);
    // Painting ends before the picture is shared with m_reference and the cache.
    painter.end();
    m_reference = picture;

    CQuKLoudspeakerView::writeCache(m_reference); // the picture cache the monitor graph keeps too
}

void CQuKSubWooferView::render(QPainter& painter)
{
    // The reference fits only the size it was made at. After a resize the plain grid is drawn
    // instead, without the blue curve, until another apply makes a new picture.
    if (!m_reference.isNull() && m_reference.size() == size()) {
        painter.drawImage(0, 0, m_reference);
    } else {
        if (m_background.size() != size()) {
            QImage grid(size(), QImage::Format_RGB32);
            QPainter p(&grid);
            drawBackground(p);
            p.end();
            m_background = grid;
        }
        painter.drawImage(0, 0, m_background);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    painter.setClipRect(plotRect());
    painter.setPen(QPen(kCurrentCurve, 2));
    painter.drawPath(m_below);
    painter.setPen(QPen(kAboveCrossover, 2));
    painter.drawPath(m_above);
    // Lifts the clip, so that handles at the plot's edge are drawn whole.
    painter.restore();

    const double r = kvt_graph::kMarkerRadius;
    for (int i = 0; i < kNotches; ++i) {
        const QPointF h = toView(m_handles[size_t(i)]);
        if (i + 1 == m_selected) {
            painter.setPen(QPen(kSelectionLine, 1));
            painter.drawLine(QPointF(h.x(), plotRect().top()), QPointF(h.x(), plotRect().bottom()));
        }
        // A triangle pointing down, centred on the handle; where handles overlap, the later notch
        // is drawn on top.
        QPolygonF marker;
        marker << QPointF(h.x() - r, h.y() - r) << QPointF(h.x() + r, h.y() - r) << QPointF(h.x(), h.y() + r);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(kNotchColours[i]);
        painter.drawPolygon(marker);
    }
    painter.setBrush(Qt::NoBrush);
}

void CQuKSubWooferView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter);
}

void CQuKSubWooferView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press only selects: the notch keeps its values until the handle is dragged.
    m_moved = false;
    const Point p = toPlot(event->position());
    // A press beside the handles starts no drag and keeps the selection, but the mouseDown hook
    // still runs.
    if (const std::optional<int> hit = HitNotch(m_handles, p.x, p.y)) {
        m_selected = *hit + 1;
        m_dragCode = *hit + 1;
        redraw();
    }
    if (m_hooks.mouseDown)
        m_hooks.mouseDown();
}

void CQuKSubWooferView::dragTo(const QPointF& position)
{
    const int notch = m_dragCode - 1;
    if (notch < 0 || notch >= kNotches)
        return;
    m_selected = m_dragCode;
    const Point p = toPlot(position);
    NotchValues& stored = m_values[size_t(notch)];
    // Values come from whole pixels, so x = 120.7 counts as 120, while the handle keeps the exact
    // position.
    const Values v = MarkValues(std::trunc(p.x), std::trunc(p.y), stored.hz, stored.dB);
    stored.hz = v.hz;
    stored.dB = v.dB == 0.0 ? 0.0 : v.dB;
    // At a limit the handle stays where it was, though the stored values take what MarkValues
    // returned.
    if (!v.limited)
        m_handles[size_t(notch)] = p;
    if (m_hooks.setNotch)
        m_hooks.setNotch(notch, stored.hz, stored.dB, stored.q, true);
}

void CQuKSubWooferView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Runs for every move with the left button held, even when no handle was hit or the pointer
    // has left the view.
    if (m_hooks.dragged)
        m_hooks.dragged();
    if (m_dragCode == 0)
        return;
    // The drag itself stays alive, so it goes on when the pointer comes back.
    if (!rect().contains(event->position().toPoint()))
        return; // outside the view: nothing changes
    m_moved = true;
    dragTo(event->position());
    redraw();
}

void CQuKSubWooferView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click without a move leaves the notch as it was.
    if (m_dragCode != 0 && m_moved && rect().contains(event->position().toPoint()))
        dragTo(event->position());
    // Called after the last dragTo, so the edit record already has the final values; dragging() is
    // still true at this point.
    if (m_hooks.mouseUp)
        m_hooks.mouseUp();
    // Cleared before setUpDrawing, which would otherwise skip the request and leave the curve from
    // before the drag.
    m_dragCode = 0;
    setUpDrawing(); // the response computed afresh
}
