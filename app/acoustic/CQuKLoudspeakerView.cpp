/*
 * Draws a loudspeaker's filter-response graph and lets its band markers be dragged with the mouse.
 * Band values become marker positions, a hook asks the owner for the response, and setResponse
 * brings it back and rebuilds the curve. During a drag the values go out through the setFilter
 * hook and only the marker moves; the curve is asked for again on release. After apply, the next
 * response also becomes the blue reference, kept as a picture and written to a cache file in the
 * background. Marker positions are in plot coordinates with y upwards, the curve in view
 * coordinates, so both depend on the current width.
 */
#include "CQuKLoudspeakerView.h"

#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QThreadPool>

#include <cmath>
#include <cstdio>

using namespace kvt_graph;

namespace {

const QColor kCurrentCurve(0, 120, 0);
const QColor kReferenceCurve(Qt::blue);
const QColor kSelectionLine(0, 120, 0);

QColor BandColour(int band)
{
    const Band& b = Bands()[size_t(band)];
    return QColor(b.r, b.g, b.b);
}

} // namespace

CQuKLoudspeakerView::CQuKLoudspeakerView(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Filter response graph"));
    // Qt does not clear the widget before painting, so render has to cover every pixel; it does so
    // by first drawing a picture of the view's full size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A scale for the time before the first resize, from the hinted width: 600 pixels of plot.
    m_decade = Decade(sizeHint().width() - kLeft - kRight);
}

QSize CQuKLoudspeakerView::sizeHint() const { return QSize(kLeft + 600 + kRight, kTop + int(kPlotHeight) + kBottom); }

QRectF CQuKLoudspeakerView::plotRect() const
{
    // At least one pixel wide, so a very narrow view does not give the scale a zero or negative
    // width. The height is fixed, so only the frequency axis stretches.
    return QRectF(kLeft, kTop, std::max(1, width() - kLeft - kRight), kPlotHeight);
}

QString CQuKLoudspeakerView::cacheFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
        QStringLiteral("/Vartelo/KVT/ffff.jpg");
}

// Plot coordinates start at the plot's lower left corner with y upwards, while the widget's y runs
// downwards: a point on the plot's bottom edge has y 0. toView is the exact reverse.
Point CQuKLoudspeakerView::toPlot(const QPointF& p) const { return {p.x() - kLeft, kTop + kPlotHeight - p.y()}; }

QPointF CQuKLoudspeakerView::toView(const Point& p) const { return {kLeft + p.x, kTop + kPlotHeight - p.y}; }

void CQuKLoudspeakerView::resizeEvent(QResizeEvent*)
{
    // The scale comes first, since the markers and the curve are placed with it. The empty
    // background makes render draw the grid anew; a reference picture of the old size is passed
    // over there.
    m_decade = Decade(plotRect().width());
    m_background = QImage();
    for (int band = 0; band < kBands; ++band)
        placeHandle(band);
    if (!m_response.empty())
        rebuildCurve();
}

void CQuKLoudspeakerView::initialize(bool threeWay, const std::vector<BandValues>& bands)
{
    m_threeWay = threeWay;
    m_decade = Decade(plotRect().width());
    m_selected = 3;
    // With no drag on, setNotchImage below takes all the bands and asks for a fresh curve. The
    // values are emptied as well, so that none of the previous loudspeaker's remain.
    m_dragCode = 0;
    m_values = {};
    setNotchImage(bands);
}

// Takes over values from outside. Surplus entries are ignored and bands without an entry keep what
// they had. The band being dragged is left out, so the user's hand wins, and the curve then waits
// for the release.
void CQuKLoudspeakerView::setNotchImage(const std::vector<BandValues>& bands)
{
    for (int band = 0; band < int(bands.size()) && band < BandCount(m_threeWay); ++band)
        if (band != m_dragCode - 1)
            setNotch(band, bands[size_t(band)].hz, bands[size_t(band)].dB, bands[size_t(band)].q);
    if (m_dragCode == 0)
        setUpDrawing();
    else
        update();
}

void CQuKLoudspeakerView::setNotch(int band, int hz, double dB, double q)
{
    if (band < 0 || band >= BandCount(m_threeWay))
        return;
    // Minus zero compares equal to zero and is stored as plain 0.0, so it cannot be shown as
    // "-0.0".
    m_values[size_t(band)] = {hz, dB == 0.0 ? 0.0 : dB, q};
    placeHandle(band);
}

void CQuKLoudspeakerView::placeHandle(int band)
{
    const BandValues& v = m_values[size_t(band)];
    // An emptied band has 0 Hz, which has no place on a logarithmic axis, so 1 Hz is the least
    // used for the position; the stored value stays 0.
    m_handles[size_t(band)] = {XOfFrequency(std::max(v.hz, 1), m_decade), double(float(YOfGain(v.dB)))};
}

void CQuKLoudspeakerView::setSelectedNotch(int code)
{
    m_selected = code;
    update();
    if (m_hooks.valuesChanged)
        m_hooks.valuesChanged();
}

// Sets the Q of the selected notch from a slider value and returns the Q stored. It returns -1 and
// changes nothing when the selection is no notch or a band that this loudspeaker lacks.
double CQuKLoudspeakerView::updateQ(double q)
{
    const int band = BandOfSelection(m_selected);
    if (!IsNotch(band) || band >= BandCount(m_threeWay))
        return -1.0;
    BandValues& v = m_values[size_t(band)];
    v.q = float(SliderQ(q, v.hz));
    if (m_hooks.setFilter)
        m_hooks.setFilter(band, v.hz, v.dB, v.q);
    return v.q;
}

// Only notes that a reference is owed; it is drawn when the response arrives, because the curve at
// hand may be older than the values. Several calls before that give one reference.
void CQuKLoudspeakerView::apply()
{
    m_applyOwed = true;
    setUpDrawing();
}

void CQuKLoudspeakerView::setUpDrawing()
{
    // Set before the hook runs, so that a response delivered from within the hook can clear it
    // again.
    m_curveWanted = true;
    if (m_hooks.wantResponse)
        m_hooks.wantResponse();
    update();
    if (m_hooks.valuesChanged)
        m_hooks.valuesChanged();
}

void CQuKLoudspeakerView::setResponse(const std::vector<double>& response)
{
    // A response that is too short is dropped whole: the old curve stays, and a curve wanted or a
    // reference owed remains so until a full one comes.
    if (int(response.size()) < kCurveBins + 1)
        return;
    m_response = response;
    m_curveWanted = false;
    // Must come before makeReference, which draws the path built here.
    rebuildCurve();
    if (m_applyOwed) {
        m_applyOwed = false;
        makeReference();
    }
    update();
}

void CQuKLoudspeakerView::rebuildCurve()
{
    const std::vector<Point> points = CurvePoints(m_response.data(), m_decade);
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p = toView(points[i]);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    m_curve = path;
    m_curvePoints = int(points.size());
}

void CQuKLoudspeakerView::drawGrid(QPainter& painter, const QRect& whole, const QRectF& plot,
                                   const std::function<void(QPainter&)>& frequencyLines)
{
    painter.fillRect(whole, QColor(236, 236, 236));
    painter.fillRect(plot, Qt::white);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    // Drawn between the white fill and the gain lines, so the gain lines and the frame lie on top.
    frequencyLines(painter);
    // Gain lines every 5 dB from -15 to +5.
    for (int dB = -15; dB <= 5; dB += 5) {
        const double y = plot.top() + kPlotHeight - YOfGain(dB);
        painter.setPen(QPen(dB == 0 ? QColor(110, 110, 110) : QColor(200, 200, 200), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        // The lowest label sits above its line, clear of the frequency labels below the plot.
        const QRectF label = dB == -15 ? QRectF(0, y - 14, kLeft - 4, 14) : QRectF(0, y - 7, kLeft - 4, 14);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         dB > 0 ? QStringLiteral("+%1").arg(dB) : QString::number(dB));
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(plot);
}

void CQuKLoudspeakerView::drawBackground(QPainter& painter) const
{
    const QRectF plot = plotRect();
    drawGrid(painter, rect(), plot, [&](QPainter& p) {
        // Frequency lines: 20 Hz to 24 kHz, labelled at 20, 50, 100 ... 20k.
        const double decade = Decade(plot.width());
        // Four decades with nine lines each, cut to the range below: 10 Hz is skipped, and base
        // 1000 with m 5 gives the line labelled 5k.
        for (double base = 10.0; base <= 10000.0; base *= 10.0)
            for (int m = 1; m <= 9; ++m) {
                const double hz = base * m;
                if (hz < kLowestHz || hz > 24000.0)
                    continue;
                const double x = plot.left() + XOfFrequency(hz, decade);
                p.setPen(QPen(m == 1 ? QColor(150, 150, 150) : QColor(215, 215, 215), 1));
                p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
                if (m == 1 || m == 2 || m == 5) {
                    const QString label = hz >= 1000 ? QStringLiteral("%1k").arg(hz / 1000) : QString::number(hz);
                    p.setPen(Qt::black);
                    p.drawText(QRectF(x - 20, plot.bottom() + 2, 40, kBottom - 2), Qt::AlignHCenter | Qt::AlignTop,
                               label);
                }
            }
    });
}

// Paints the grid and the current curve into one picture, so render can draw it in place of the
// bare grid. It is valid only for the size it was made at.
void CQuKLoudspeakerView::makeReference()
{
    QImage picture(size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    drawBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(plotRect());
    painter.setPen(QPen(kReferenceCurve, 2));
    painter.drawPath(m_curve);
    // The painter is ended before the picture is handed on, since copying an image that is still
    // being painted makes a full copy instead of sharing it.
    painter.end();
    m_reference = picture;
    writeCache(m_reference);
}

namespace {

// One thread, so that writes reach the file in the order they were asked for.
QThreadPool& CachePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        // The thread does not expire when idle, so one thread serves all the writes.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

} // namespace

void CQuKLoudspeakerView::writeCache(const QImage& picture)
{
    const QString file = cacheFile();
    // The job holds its own shared copy of the picture, so a new reference made meanwhile does not
    // change what is written.
    CachePool().start([file, picture] {
        const std::string path = file.toStdString();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        // The tests run in order and stop at the first failure: folder, encoding into memory, then
        // the file. A picture that cannot be encoded leaves the existing file untouched.
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !writer.write(picture) ||
            !KvtSafeWriteFile(path, jpeg.constData(), size_t(jpeg.size())))
            std::fprintf(stderr, "KVT: the graph's picture cache %s could not be written\n", path.c_str());
    });
}

void CQuKLoudspeakerView::waitForCache() { CachePool().waitForDone(); }

void CQuKLoudspeakerView::render(QPainter& painter)
{
    if (!m_reference.isNull() && m_reference.size() == size()) {
        painter.drawImage(0, 0, m_reference);
    } else {
        // An empty image has a different size from the view, so the grid is drawn once after a
        // resize and then reused.
        if (m_background.size() != size()) {
            QImage grid(size(), QImage::Format_RGB32);
            QPainter p(&grid);
            drawBackground(p);
            p.end();
            const_cast<CQuKLoudspeakerView*>(this)->m_background = grid;
        }
        painter.drawImage(0, 0, m_background);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // The clip holds the curve inside the plot. It is lifted before the markers, which may reach
    // over the edge.
    painter.setClipRect(plotRect());
    painter.setPen(QPen(kCurrentCurve, 2));
    painter.drawPath(m_curve);
    painter.restore();

    // Markers: the notches, then the shelves, each filled and outlined; the selected one with its line.
    static constexpr int kOrder[] = {4, 5, 6, 7, 8, 9, 0, 1, 2, 3};
    const double r = kMarkerRadius;
    for (int band : kOrder) {
        if (band >= BandCount(m_threeWay))
            continue;
        const QPointF h = toView(m_handles[size_t(band)]);
        QPolygonF marker;
        switch (Bands()[size_t(band)].marker) {
        case Marker::Notch:
            marker << QPointF(h.x() - r, h.y() - r) << QPointF(h.x() + r, h.y() - r) << QPointF(h.x(), h.y() + r);
            break;
        case Marker::HighShelf:
            marker << QPointF(h.x() - r, h.y()) << QPointF(h.x() + r, h.y() - r) << QPointF(h.x() + r, h.y() + r);
            break;
        case Marker::LowShelf:
            marker << QPointF(h.x() - r, h.y() - r) << QPointF(h.x() + r, h.y()) << QPointF(h.x() - r, h.y() + r);
            break;
        }
        if (Bands()[size_t(band)].selection == m_selected) {
            painter.setPen(QPen(kSelectionLine, 1));
            painter.drawLine(QPointF(h.x(), plotRect().top()), QPointF(h.x(), plotRect().bottom()));
        }
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(BandColour(band));
        painter.drawPolygon(marker);
    }
    painter.setBrush(Qt::NoBrush);
}

void CQuKLoudspeakerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter);
}

void CQuKLoudspeakerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Point p = toPlot(event->position());
    const std::optional<int> hit = HitBand(m_handles, p.x, p.y, m_threeWay);
    if (hit) {
        m_selected = Bands()[size_t(*hit)].selection;
        // Band number plus one, so that 0 can mean that nothing is held: band 0 is stored as 1.
        m_dragCode = *hit + 1;
        update();
    }
    // Also told of a press that hits no marker, as -1.
    if (m_hooks.mouseDown)
        m_hooks.mouseDown(hit ? *hit : -1);
    if (hit && m_hooks.valuesChanged)
        m_hooks.valuesChanged();
}

void CQuKLoudspeakerView::dragTo(const QPointF& position)
{
    const int band = m_dragCode - 1;
    if (band < 0 || band >= BandCount(m_threeWay))
        return;
    m_selected = Bands()[size_t(band)].selection;
    const Point p = toPlot(position);
    const BandValues stored = m_values[size_t(band)];
    // The position is cut to whole pixels before it becomes values: x 120.7 counts as 120. The
    // stored values go in as well, for what the movement does not set.
    const Values v = MarkValues(band, std::trunc(p.x), std::trunc(p.y), m_decade, stored.hz, stored.dB, stored.q);
    m_values[size_t(band)] = {v.hz, v.dB == 0.0 ? 0.0 : v.dB, v.q};
    // When the values hit a limit the marker stays at its last free position, while the limited
    // values are still stored and sent.
    if (!v.limited)
        m_handles[size_t(band)] = p;
    if (m_hooks.setFilter)
        m_hooks.setFilter(band, v.hz, v.dB, v.q);
}

void CQuKLoudspeakerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_hooks.dragged)
        m_hooks.dragged();
    // With no marker held, a move still repaints and tells the owner, but no value changes.
    if (m_dragCode != 0) {
        if (!rect().contains(event->position().toPoint()))
            return; // outside the view: nothing changes, nothing is drawn
        dragTo(event->position());
    }
    update();
    if (m_hooks.valuesChanged)
        m_hooks.valuesChanged();
}

void CQuKLoudspeakerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release outside the view keeps the values of the last move inside it; the drag ends either
    // way.
    if (m_dragCode != 0 && rect().contains(event->position().toPoint()))
        dragTo(event->position());
    // Cleared before setUpDrawing, so that a setNotchImage called from its hooks takes the
    // released band too.
    m_dragCode = 0;
    setUpDrawing(); // the curve computed afresh
}
