// The cancel-mode dialog of Calculate: a main subwoofer and a cancel-mode subwoofer chosen from two
// lists, and the distance between them in metres or inches. Add takes the two subwoofers and hands
// the distance to the calibration controller; OK reads the distance again (a number in the C
// locale, finite and not negative, else the field is marked and OK does nothing), hands it over,
// writes "cancelsub.txt" of the support folder (the two subwoofers' description lines,
// StereoPairFiles.h) and reports; Cancel reports nothing. The engine's list walk is an
// EngineWorker job; everything else runs on the GUI thread.
#pragma once

#include "ControllerWindow.h"
#include "WindowController.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace Ui {
class CQuKCancelModeWindow;
}
class CQuKTunevoController;
class QComboBox;
class QKeyEvent;
class QPushButton;

// The dialog's window. Return and Enter press its default button (the one whose key equivalent
// is Return at the time: Add once both subwoofers are chosen, else OK).
class CQuKCancelModeWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKCancelModeWindow(QWidget* parent = nullptr);
    ~CQuKCancelModeWindow() override;
    Ui::CQuKCancelModeWindow* ui() const { return m_ui.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::CQuKCancelModeWindow> m_ui;
};

class CQuKCancelModeController : public KvtWindowController {
    Q_OBJECT
public:
    // The unit list's items.
    static constexpr int kMetres = 0;
    static constexpr int kInches = 1;
    static constexpr double kMetresPerInch = 0.0254;

    explicit CQuKCancelModeController(CQuKTunevoController* tunevo);
    ~CQuKCancelModeController() override;

    CQuKCancelModeWindow* window() const { return m_window.get(); }
    // No page of the manual belongs to this window (-1).
    int getHelpPageForWindow(const QWidget* window) const override;

    // Empties the choice, the distance "0.00" in metres, both lists filled from the subwoofers
    // online (listsFilled follows).
    void startCancelModeController();
    void addButtonClick();
    void oKButtonClick();
    void cancelButtonClick();
    // The serials taken by Add: the main subwoofer's, then the cancel-mode subwoofer's.
    const std::string& mainSerial() const { return m_mainSerial; }
    const std::string& cancelSerial() const { return m_cancelSerial; }

signals:
    void listsFilled();
    void sheetShown(const QString& key);

private:
    void subwooferListChanged(QComboBox* a, QComboBox* b);
    void unitListChanged();
    void close();
    bool showSheet(const char* key, QComboBox* reset);
    // Return presses `button` (and no longer the other one).
    void setDefaultButton(QPushButton* button);
    // The distance field in metres; none (and the field marked) when it is no usable number.
    std::optional<float> distanceInMetres();
    void showDistance(double value);
    void markDistance(bool bad);

    CQuKTunevoController* m_tunevo;
    std::unique_ptr<CQuKCancelModeWindow> m_window;
    std::string m_mainSerial; // slot 0
    std::string m_cancelSerial; // slot 1
    int mCurrentUnit = kMetres;
    int mMainSubSelection = 0;
    int mCancelSubSelection = 0;
    bool mIgnoreSelection = false;
    bool mSheet = false;
    // The value last shown, unrounded, while the field still shows it (a unit switch back and
    // forth keeps the distance instead of rounding it to two decimals each time).
    double m_shownValue = 0.0;
    QString m_shownText;
};

// A distance as typed: a decimal number in the C locale (a point, never a comma), finite as a
// float and not negative; none otherwise.
std::optional<double> KvtParseDistance(const QString& text);
