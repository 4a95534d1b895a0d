// The stereo-pair dialog of Calculate: pairs of main monitors that stand symmetrically, chosen
// from two lists and kept in a table (at most 15 pairs). OK writes "stereo.txt" of the support
// folder (the pairs' description lines, StereoPairFiles.h) and reports the pairs to the
// calibration controller; Cancel reports nothing. The engine's list walk is an EngineWorker job;
// everything else runs on the GUI thread.
#pragma once

#include "ControllerWindow.h"
#include "WindowController.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CQuKStereoEqWindow;
}
class CQuKTunevoController;
class QComboBox;

class CQuKStereoEqWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKStereoEqWindow(QWidget* parent = nullptr);
    ~CQuKStereoEqWindow() override;
    Ui::CQuKStereoEqWindow* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::CQuKStereoEqWindow> m_ui;
};

class CQuKStereoEqController : public KvtWindowController {
    Q_OBJECT
public:
    static constexpr int kMostPairs = 15;

    explicit CQuKStereoEqController(CQuKTunevoController* tunevo);
    ~CQuKStereoEqController() override;

    CQuKStereoEqWindow* window() const { return m_window.get(); }
    int getHelpPageForWindow(const QWidget* window) const override;

    // Empties the table and fills both lists from the main monitors online (listsFilled follows).
    void startStereoEq();
    void addPairToList();
    void removePairToList();
    void oKClick();
    void cancelClick();
    // The pairs' serials in table order (two a pair).
    const std::vector<std::string>& serials() const { return mSerials; }

signals:
    void listsFilled();
    void sheetShown(const QString& key);

private:
    void comboBoxSelectionDidChange(QComboBox* a, QComboBox* b);
    void updateAddButton();
    void close();
    bool showSheet(const char* key, QComboBox* reset);

    CQuKTunevoController* m_tunevo;
    std::unique_ptr<CQuKStereoEqWindow> m_window;
    std::vector<std::string> mSerials;
    int mLoudSelected1 = 0;
    int mLoudSelected2 = 0;
    bool mIgnoreSelection = false;
    bool mSheet = false;
};

// The serial of a loudspeaker's label: its last blank-separated word, when it is all digits.
std::string KvtSerialOfLabel(const QString& label);
