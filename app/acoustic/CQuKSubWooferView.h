// The subwoofer acoustic window's response graph: the response of the subwoofer's four notches
// and crossover section over 10 Hz to 150 Hz, the part above the crossover in red, one handle per
// notch, the response at the last apply kept as a picture (the reference curve, blue) and the
// present response over it (green).
//
// Like the monitor graph, the view holds copies of the notch values and talks to the engine only
// through its hooks (the subwoofer editor runs them as EngineWorker jobs): a drag stores its
// values and hands them on at once; the curve is recomputed from the response handed back
// (setResponse) whenever no drag is under way. The reference picture lives in memory; its JPEG
// copy goes to the picture cache the monitor graph uses. GUI thread.
#pragma once

#include "SubwooferGraph.h"

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class CQuKSubWooferView : public QWidget {
    Q_OBJECT
public:
    explicit CQuKSubWooferView(QWidget* parent = nullptr);

    // The plot area inside the view (pixels): 351 by 200, the rest of the view its labels.
    static constexpr int kLeft = 36, kTop = 8, kRight = 12, kBottom = 20;
    QRectF plotRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    struct Hooks {
        // A notch's values to the engine's edit record and, during a drag, to the subwoofer.
        std::function<void(int notch, int hz, double dB, double q, bool send)> setNotch;
        // The response wanted: the editor reads it and hands it to setResponse.
        std::function<void()> wantResponse;
        // The crossover menu's tag (0 for 50 Hz to 10 for 100 Hz).
        std::function<int()> crossoverTag;
        // A mouse-down on the graph.
        std::function<void()> mouseDown;
        // Every drag event.
        std::function<void()> dragged;
        // The mouse went up: the whole edit record to the subwoofer.
        std::function<void()> mouseUp;
        // After every redraw: the window's fields follow.
        std::function<void()> valuesChanged;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    struct NotchValues {
        int hz = 0;
        double dB = 0.0;
        double q = 1.0;
    };
    // Notch 1 selected, the four notches from `notches` (the engine's), a Q below 1 shown as 1.
    void initialize(const std::vector<NotchValues>& notches);
    // One notch reloaded (0 to 3) and its handle placed; no redraw.
    void setNotch(int notch, const NotchValues& values);
    // All four reloaded, the drag ended and the response asked for.
    void changeBassRollOff(const std::vector<NotchValues>& notches);
    NotchValues notch(int notch) const { return m_values[size_t(notch)]; }
    kvt_graph::Point handle(int notch) const { return m_handles[size_t(notch)]; }
    int selectedNotch() const { return m_selected; }
    // 1 to 4; redraws (the response computed afresh).
    void setSelectedNotch(int notch);
    // The selected notch's Q (never below 1) stored and handed on; returns the Q kept.
    double updateQ(double q);
    // The present response becomes the reference curve once it has been drawn.
    void apply();
    // The response asked for afresh and the view redrawn.
    void setUpDrawing();
    // The engine's response (kvt_subgraph::kResponseValues entries): the curve is rebuilt.
    void setResponse(const std::vector<double>& response);
    bool dragging() const { return m_dragCode != 0; }
    bool hasReference() const { return !m_reference.isNull(); }
    // The curve's points below and above the crossover.
    int pointsBelow() const { return m_pointsBelow; }
    int pointsAbove() const { return m_pointsAbove; }

    void render(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    kvt_graph::Point toPlot(const QPointF& p) const;
    QPointF toView(const kvt_graph::Point& p) const;
    void placeHandle(int notch);
    void dragTo(const QPointF& position);
    void rebuildCurve();
    void drawBackground(QPainter& painter) const;
    void makeReference();
    void redraw();

    Hooks m_hooks;
    std::array<NotchValues, kvt_subgraph::kNotches> m_values{};
    std::array<kvt_graph::Point, kvt_subgraph::kNotches> m_handles{};
    int m_selected = 1;
    int m_dragCode = 0; // notch + 1 of the handle dragged, 0 none
    bool m_moved = false; // the handle was dragged since the press
    bool m_applyOwed = true;
    int m_curveTag = -1; // the crossover the curve was split at
    std::vector<double> m_response;
    QPainterPath m_below, m_above;
    int m_pointsBelow = 0, m_pointsAbove = 0;
    QImage m_background;
    QImage m_reference;
};
