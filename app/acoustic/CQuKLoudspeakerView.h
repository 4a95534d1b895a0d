// The monitor acoustic window's EQ graph: the response of the loudspeaker's room filters over
// 20 Hz to 24 kHz, one handle per filter band, the response at the last apply kept as a picture
// (the reference curve, blue) and the present response over it (green).
//
// The view holds copies of the filter values; it talks to the engine only through its hooks (the
// acoustic editor runs them as EngineWorker jobs): a drag stores its values and hands them on at
// once, and the curve is recomputed only at mouse-up, from the response the editor hands back
// (setResponse). The reference picture lives in memory; a JPEG copy of it is written to the
// picture cache, which is only a cache. GUI thread.
#pragma once

#include "LoudspeakerGraph.h"

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class CQuKLoudspeakerView : public QWidget {
    Q_OBJECT
public:
    explicit CQuKLoudspeakerView(QWidget* parent = nullptr);

    // The plot area inside the view (pixels): 200 high, the rest of the view its labels.
    static constexpr int kLeft = 36, kTop = 8, kRight = 12, kBottom = 20;
    QRectF plotRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    struct Hooks {
        // A band's values to the engine's edit record (and the loudspeaker).
        std::function<void(int band, int hz, double dB, double q)> setFilter;
        // The response wanted: the editor reads it and hands it to setResponse.
        std::function<void()> wantResponse;
        // A mouse-down on the graph; `band` the handle hit (-1 none).
        std::function<void(int band)> mouseDown;
        // Every drag event.
        std::function<void()> dragged;
        // The values or the selection changed: the window's fields follow.
        std::function<void()> valuesChanged;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    struct BandValues {
        int hz = 0;
        double dB = 0.0;
        double q = 1.0;
    };
    // Scales set up, the model's kind kept, HF shelf 1 selected, all bands from `bands` (the
    // engine's, in band order; a two-way model's first 8 count).
    void initialize(bool threeWay, const std::vector<BandValues>& bands);
    // All bands again (values changed by other means) with the handles placed again; the band of
    // a drag under way keeps what the drag gave it.
    void setNotchImage(const std::vector<BandValues>& bands);
    // One band stored (a gain of zero as +0), its handle placed.
    void setNotch(int band, int hz, double dB, double q);
    BandValues band(int band) const { return m_values[size_t(band)]; }
    kvt_graph::Point handle(int band) const { return m_handles[size_t(band)]; }
    bool threeWay() const { return m_threeWay; }

    int selectedNotch() const { return m_selected; }
    void setSelectedNotch(int code);
    void setSelectedNotchWithoutDrawing(int code) { m_selected = code; }
    // The selected notch's Q (raised to its floor), stored and handed on; nothing for a shelf.
    // Returns the Q kept, or a negative value for a shelf.
    double updateQ(double q);
    // The present response becomes the reference curve once it has been drawn.
    void apply();
    // The next redraw computes the response afresh.
    void setUpDrawing();
    void setFlagBezierNotRequired() { m_curveWanted = true; }
    // The response from the engine (kvt_graph::kResponseValues entries): the curve is rebuilt.
    void setResponse(const std::vector<double>& response);
    bool dragging() const { return m_dragCode != 0; }
    bool hasReference() const { return !m_reference.isNull(); }
    int curvePoints() const { return m_curvePoints; }

    // The picture cache: $XDG_CACHE_HOME/Vartelo/KVT/ffff.jpg (its folder made when written).
    static QString cacheFile();
    // The reference picture written to the cache as a JPEG, on a thread of the cache's own and in
    // the order asked, so that the disk's flush never holds up the window. Only a cache: a
    // failure is one line on standard error, the picture in memory is what is drawn.
    static void writeCache(const QImage& picture);
    // Waits until every cache write asked for so far has ended.
    static void waitForCache();
    // The background both acoustic graphs draw: the grey margin of `whole`, the white `plot`, the
    // frequency lines `frequencyLines` draws (in the labels' small font), the gain lines every
    // 5 dB from -15 to +5 with their labels, and the plot's frame.
    static void drawGrid(QPainter& painter, const QRect& whole, const QRectF& plot,
                         const std::function<void(QPainter&)>& frequencyLines);

    // Painting into any device (the benchmark paints into an image).
    void render(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    kvt_graph::Point toPlot(const QPointF& p) const;
    QPointF toView(const kvt_graph::Point& p) const;
    void placeHandle(int band);
    void dragTo(const QPointF& position);
    void rebuildCurve();
    void drawBackground(QPainter& painter) const;
    void makeReference();

    Hooks m_hooks;
    bool m_threeWay = false;
    std::array<BandValues, kvt_graph::kBands> m_values{};
    std::array<kvt_graph::Point, kvt_graph::kBands> m_handles{};
    double m_decade = 1.0;
    int m_selected = 3;
    int m_dragCode = 0; // band + 1 of the handle dragged, 0 none
    bool m_curveWanted = true; // the next redraw asks for the response
    bool m_applyOwed = true; // the next curve becomes the reference
    std::vector<double> m_response;
    QPainterPath m_curve;
    int m_curvePoints = 0;
    QImage m_background; // the empty grid, made once per size
    QImage m_reference; // grid and reference curve
};
