// The acoustic-setup choice window: the manual acoustic-settings wizard, or the automatic room
// calibration through the computer's sound input or through the interface's own sound card. The
// three-option box stands for an interface with a sound card, the two-option box for any other.
// A row whose window is not part of this build is disabled.
#pragma once

#include <QWidget>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;

namespace Ui {
class CQuKAcousticSetupChoiceWindow;
}

class CQuKAcousticSetupChoiceWindow : public QWidget {
    Q_OBJECT
public:
    explicit CQuKAcousticSetupChoiceWindow(QWidget* parent = nullptr);
    ~CQuKAcousticSetupChoiceWindow() override;

    // The box of an interface with a sound card (three rows, row 2 selected) or the other (two
    // rows, row 1 selected); the other box hidden.
    void showBox(bool threeOptions);
    bool threeOptions() const { return m_threeOptions; }
    // The selected row of the box shown (-1: none).
    int selectedRow() const;
    void selectRow(int row);
    // Row 0 (the acoustic-settings wizard) enabled in both boxes.
    void setWizardRowEnabled(bool enabled);
    // Rows 1 and 2 (the calibration window) enabled.
    void setCalibrationRowsEnabled(bool enabled);
    // While a sequence runs the buttons are off.
    void setBusy(bool busy);

    QLabel* initText() const;
    QGroupBox* box(int number) const; // 1 the three-option box, 2 the other
    QAbstractButton* row(int box, int row) const;
    QAbstractButton* okButton() const;
    QAbstractButton* cancelButton() const;
    QAbstractButton* helpButton() const;

signals:
    void okClicked();
    void cancelClicked();
    void helpClicked();
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QButtonGroup* group() const;

    std::unique_ptr<Ui::CQuKAcousticSetupChoiceWindow> m_ui;
    QButtonGroup* m_group1 = nullptr;
    QButtonGroup* m_group2 = nullptr;
    bool m_threeOptions = false;
};
