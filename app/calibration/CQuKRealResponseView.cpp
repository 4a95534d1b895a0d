/*
 * Loads a loudspeaker's response file and the engine's filter curve in the background and paints
 * the curves derived from them. The GUI thread gathers the settings, an EngineWorker job does the
 * file and engine access, and a posted callback stores the result and asks for a repaint.
 * Callbacks hold a QPointer, so an answer that arrives after the view is gone is ignored. Loads
 * may overlap and the newest wins by its number, while filter requests are limited to one at a
 * time.
 */
#include "CQuKRealResponseView.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKRealResponseController.h"
#include "CQuKSystemController.h"
#include "CQuKTunevoGraphView.h"
#include "CalibrationPaths.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "Registry.h"
#include "SystemLevel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>

using namespace calibration;

namespace {

// Gives an empty name when there is no system controller or no level yet.
QString SetupName()
{
    if (auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController()); system && system->level())
        return system->level()->setupName();
    return {};
}

} // namespace

CQuKRealResponseView::CQuKRealResponseView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true); // the read-out follows the pointer over the view
    setAccessibleName(QStringLiteral("Room response curves"));
}

void CQuKRealResponseView::setIREditorWindowController(CQuKRealResponseController* controller)
{
    mController = controller;
}

void CQuKRealResponseView::setTheGainLevel(float level)
{
    {
        std::lock_guard<std::mutex> lock(m_levelMutex);
        Level = level;
    }
    // Called after the lock is released; the paint takes the same mutex again through gainLevel.
    update();
}

float CQuKRealResponseView::gainLevel() const
{
    std::lock_guard<std::mutex> lock(m_levelMutex);
    return Level;
}

void CQuKRealResponseView::setSerialToZero() { Serial = 0; }

// Built from the present widget size on each call, so the painted curves and the pointer's
// read-out agree after a resize.
ResponseGeometry CQuKRealResponseView::geometry() const
{
    ResponseGeometry g;
    g.width = width();
    g.height = height();
    g.span70 = m_span70;
    return g;
}

void CQuKRealResponseView::setTheGainPoints(bool span70, const std::vector<QLabel*>& labels)
{
    // Both rows run from the top label down: 10 dB steps from +30 to -40 make the 70 dB span, 5 dB
    // steps from +15 to -20 the 35 dB span. The 0 label is fourth in both.
    static const char* const kSpan70[] = {"+30", "+20", "+10", "0", "-10", "-20", "-30", "-40"};
    static const char* const kSpan35[] = {"+15", "+10", "+5", "0", "-5", "-10", "-15", "-20"};
    m_span70 = span70;
    for (std::size_t i = 0; i < labels.size() && i < 8; ++i)
        if (labels[i] != nullptr)
            labels[i]->setText(QString::fromLatin1(span70 ? kSpan70[i] : kSpan35[i]));
    update();
}

void CQuKRealResponseView::mouseMovedToPoint(QPointF point, QLineEdit* frequencyField, QLineEdit* gainField) const
{
    const ResponseGeometry g = geometry();
    // The frequency is cut to whole numbers, so 99.9 shows as 99, while the level below is rounded
    // to one decimal.
    if (frequencyField != nullptr)
        frequencyField->setText(QString::asprintf("%d", static_cast<int>(g.frequencyAt(point.x()))));
    if (gainField != nullptr)
        gainField->setText(QString::asprintf("%.1f", g.levelAt(point.y())));
}

void CQuKRealResponseView::mouseMoveEvent(QMouseEvent* event)
{
    // With a button held down Qt keeps sending moves from outside the widget; those leave the
    // read-out at its last value.
    if (mController && rect().contains(event->position().toPoint()))
        mController->mouseMoved(event->position());
    QWidget::mouseMoveEvent(event);
}

void CQuKRealResponseView::setFilterResponse(std::vector<float> filter, bool subwoofer)
{
    FilterResponse = std::move(filter);
    m_subwoofer = subwoofer;
    update();
}

void CQuKRealResponseView::setResponseFile(ResponseFile file)
{
    m_file = std::move(file);
    No_Data = false;
    // Without a controller, as when the view stands alone, the last smoothing stays in force.
    m_smoothing = mController ? mController->isThirdOctaveSmoothingEnabled() : m_smoothing;
    prepareMeasured();
    update();
}

// Serial 0 means no loudspeaker has been loaded yet, so there is nothing to read again.
void CQuKRealResponseView::loadNewData()
{
    if (Serial != 0)
        loadTheDataWithUniqID(Serial);
}

void CQuKRealResponseView::loadTheDataWithUniqID(int uniqueId)
{
    first = false;
    // Has to be taken before Serial is overwritten on the next line, or the levels would not be
    // asked for.
    const bool askLevels = Serial == 0;
    Serial = uniqueId;
    // The settings are read here on the GUI thread and copied into the job, which therefore
    // touches no widget.
    m_smoothing = mController ? mController->isThirdOctaveSmoothingEnabled() : true;
    const bool multi = mController ? mController->isMultiPointEnabled() : true;
    const std::string name = SetupName().toStdString();
    const bool smoothing = m_smoothing;
    struct Result {
        ResponseFile file;
        bool read = false;
        std::string path;
        bool levels = false;
        float level = 0.0f, makeUp = 0.0f;
    };
    auto result = std::make_shared<Result>();
    ++m_loading;
    // The job carries this number, and its answer is used only if no later load has raised the
    // counter meanwhile.
    const uint64_t number = ++m_loadNumber;
    QPointer<CQuKRealResponseView> self(this);
    EngineWorker::instance().post([self, result, uniqueId, askLevels, multi, smoothing, name, number] {
        char dir[304] = "";
        CEngineAPI::GetSetupDir(dir);
        dir[sizeof dir - 1] = '\0';
        const std::string file = std::to_string(uniqueId) + (smoothing ? ".zqn" : ".zqm");
        if (const std::optional<std::filesystem::path> folder = SetupCalibrationFolder(dir, name)) {
            result->path = (*folder / file).string();
            result->read = ReadResponseFile(result->path, multi, result->file) == CurveRead::Ok;
        } else {
            // No folder was found, so this path only serves the message shown to the user.
            result->path = name + kSetupFolderSuffix + "/" + file;
        }
        if (askLevels) {
            result->levels = true;
            CEngineAPI::GetTunevoLevel(uniqueId, result->level, result->makeUp);
        }
        PostToGui([self, result, number] {
            if (!self)
                return;
            // Counted down before the check for a newer load, so that dropped answers also end and
            // loading() returns to false.
            --self->m_loading;
            if (number != self->m_loadNumber)
                return; // a newer load is under way
            if (result->levels) {
                // A level that is not finite would spoil each curve value it is added to, so 0
                // takes its place.
                self->auto_level = std::isfinite(result->level) ? result->level : 0.0f;
                self->make_up = std::isfinite(result->makeUp) ? result->makeUp : 0.0f;
            }
            if (!result->read) {
                self->No_Data = true;
                // Empties the red curve; the file read earlier stays in m_file, and No_Data keeps
                // the paint from using it.
                self->m_red.len = 0;
                QWidget* window = self->mController ? self->mController->window() : self->window();
                QMessageBox* box = ShowAlertSheet(window, {"Information_String", "Cannot_Open_File", "OK_String"});
                box->setInformativeText(qtTrId("Cannot_Open_File") +
                                        QStringLiteral(" (%1)").arg(QString::fromStdString(result->path)));
            } else {
                self->No_Data = false;
                self->m_file = std::move(result->file);
                // The file holds no averaged data, so the controller falls back to the single
                // point and isMultiPointEnabled answers false from then on.
                if (!self->m_file.multiPointData && self->mController)
                    self->mController->disableAndDeselectMultipoint();
                self->prepareMeasured();
            }
            self->update();
            emit self->dataLoaded();
            self->refreshFilter();
        });
    });
}

// Setting `first` marks the red curve as up to date. A load clears it, so a paint that comes
// before the answer computes the curve once from the file held so far.
void CQuKRealResponseView::prepareMeasured()
{
    MeasuredCurve(m_file, m_smoothing, auto_level, make_up, m_red);
    first = true;
}

void CQuKRealResponseView::refreshFilter()
{
    // A slow engine thus gets no queue of requests: ticks that find one pending do nothing.
    if (m_filterPending)
        return;
    m_filterPending = true;
    QPointer<CQuKRealResponseView> self(this);
    EngineWorker::instance().post([self] {
        auto filter = std::make_shared<std::vector<float>>(static_cast<std::size_t>(kFilterPoints / 2 + 1), 0.0f);
        const bool subwoofer = CEngineAPI::SubwooferType();
        // A result other than 0 leaves the filter empty, and the paint then skips both the blue
        // and the green curve.
        if (CEngineAPI::GetFilteredRoomResponse(filter->data(), kFilterPoints, true) != 0)
            filter->clear();
        PostToGui([self, filter, subwoofer] {
            if (!self)
                return;
            self->m_filterPending = false;
            self->FilterResponse = std::move(*filter);
            self->m_subwoofer = subwoofer;
            self->update();
            emit self->filterRefreshed();
        });
    });
}

void CQuKRealResponseView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KvtDrawResponseGrid(painter, rect(), m_span70 ? 70 : 35, true);
    painter.setPen(QColor(60, 60, 60));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (No_Data)
        return;
    const ResponseGeometry g = geometry();
    const float lift = gainLevel();
    // Turns a curve into points in the shared m_points buffer and strokes them; a curve without
    // points draws nothing.
    auto draw = [&](const Curve& curve, const QColor& colour, qreal width, bool sub, float up) {
        CurvePath(curve, g, sub, up, m_points);
        if (m_points.empty())
            return;
        QPainterPath path;
        path.moveTo(m_points.front().x, m_points.front().y);
        for (std::size_t i = 1; i < m_points.size(); ++i)
            path.lineTo(m_points[i].x, m_points[i].y);
        painter.setPen(QPen(colour, width));
        painter.drawPath(path);
    };
    if (!FilterResponse.empty()) {
        FilterCurve(FilterResponse, m_subwoofer, m_blue);
        draw(m_blue, QColor(30, 80, 220), 1.0, false, 0.0f);
    }
    if (!first)
        prepareMeasured();
    draw(m_red, QColor(210, 30, 30), 1.0, m_subwoofer, 0.0f);
    if (!FilterResponse.empty()) {
        // Drawn last and twice as wide, so it lies on top. Only this curve is lifted by the live
        // gain level; the red and blue ones pass 0.
        CorrectedCurve(m_file, FilterResponse, m_subwoofer, m_smoothing, auto_level, make_up, m_green);
        draw(m_green, QColor(20, 150, 40), 2.0, m_subwoofer, lift);
    }
}
