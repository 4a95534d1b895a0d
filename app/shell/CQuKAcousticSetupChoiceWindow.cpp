/*
 * Shows one of two option boxes and reports what the user does through signals. Each box has its
 * own button group whose ids are the row numbers, and m_threeOptions decides which group selectRow
 * and selectedRow work on.
 */
#include "CQuKAcousticSetupChoiceWindow.h"

#include "ui_CQuKAcousticSetupChoiceWindow.h"

#include <QButtonGroup>
#include <QCloseEvent>

CQuKAcousticSetupChoiceWindow::CQuKAcousticSetupChoiceWindow(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::CQuKAcousticSetupChoiceWindow>())
{
    m_ui->setupUi(this);
    setObjectName("m_pEndSetup");
    m_group1 = new QButtonGroup(this);
    m_group1->setObjectName("m_pWizardModeSelection");
    // The ids are given explicitly because checkedId returns them as the row; ids assigned by Qt
    // would be negative.
    m_group1->addButton(m_ui->m_pBox1Row0, 0);
    m_group1->addButton(m_ui->m_pBox1Row1, 1);
    m_group1->addButton(m_ui->m_pBox1Row2, 2);
    m_group2 = new QButtonGroup(this);
    m_group2->setObjectName("m_pWizardModeSelection2");
    m_group2->addButton(m_ui->m_pBox2Row0, 0);
    m_group2->addButton(m_ui->m_pBox2Row1, 1);
    connect(m_ui->m_pAcousticOK, &QPushButton::clicked, this, &CQuKAcousticSetupChoiceWindow::okClicked);
    connect(m_ui->m_pAcousticNO, &QPushButton::clicked, this, &CQuKAcousticSetupChoiceWindow::cancelClicked);
    connect(m_ui->m_pHelpButton, &QPushButton::clicked, this, &CQuKAcousticSetupChoiceWindow::helpClicked);
    showBox(false);
}

CQuKAcousticSetupChoiceWindow::~CQuKAcousticSetupChoiceWindow() = default;

void CQuKAcousticSetupChoiceWindow::showBox(bool threeOptions)
{
    // Set before selectRow, which finds its group through this flag: for showBox(true), row 2
    // exists only in the first group.
    m_threeOptions = threeOptions;
    m_ui->m_pBox1->setVisible(threeOptions);
    m_ui->m_pBox2->setVisible(!threeOptions);
    selectRow(threeOptions ? 2 : 1);
    adjustSize();
}

QButtonGroup* CQuKAcousticSetupChoiceWindow::group() const { return m_threeOptions ? m_group1 : m_group2; }

int CQuKAcousticSetupChoiceWindow::selectedRow() const { return group()->checkedId(); }

void CQuKAcousticSetupChoiceWindow::selectRow(int row)
{
    // A row the shown box lacks, such as 2 in the two-option box, leaves the selection as it was.
    if (QAbstractButton* b = group()->button(row))
        b->setChecked(true);
}

void CQuKAcousticSetupChoiceWindow::setWizardRowEnabled(bool enabled)
{
    m_ui->m_pBox1Row0->setEnabled(enabled);
    m_ui->m_pBox2Row0->setEnabled(enabled);
}

void CQuKAcousticSetupChoiceWindow::setCalibrationRowsEnabled(bool enabled)
{
    // Disabling a row does not uncheck it, so selectedRow can still return it.
    m_ui->m_pBox1Row1->setEnabled(enabled);
    m_ui->m_pBox1Row2->setEnabled(enabled);
    m_ui->m_pBox2Row1->setEnabled(enabled);
}

void CQuKAcousticSetupChoiceWindow::setBusy(bool busy)
{
    // The boxes are switched as a whole, so a row disabled on its own stays disabled when busy
    // ends. The help button stays usable.
    m_ui->m_pAcousticOK->setEnabled(!busy);
    m_ui->m_pAcousticNO->setEnabled(!busy);
    m_ui->m_pBox1->setEnabled(!busy);
    m_ui->m_pBox2->setEnabled(!busy);
}

QLabel* CQuKAcousticSetupChoiceWindow::initText() const { return m_ui->m_pInitText; }
QGroupBox* CQuKAcousticSetupChoiceWindow::box(int number) const { return number == 1 ? m_ui->m_pBox1 : m_ui->m_pBox2; }
// Any box number but 1 means the two-option box; a row it lacks gives null.
QAbstractButton* CQuKAcousticSetupChoiceWindow::row(int box, int row) const
{
    return (box == 1 ? m_group1 : m_group2)->button(row);
}
QAbstractButton* CQuKAcousticSetupChoiceWindow::okButton() const { return m_ui->m_pAcousticOK; }
QAbstractButton* CQuKAcousticSetupChoiceWindow::cancelButton() const { return m_ui->m_pAcousticNO; }
QAbstractButton* CQuKAcousticSetupChoiceWindow::helpButton() const { return m_ui->m_pHelpButton; }

void CQuKAcousticSetupChoiceWindow::closeEvent(QCloseEvent* event)
{
    // The close box declines, as the cancel button does; the controller closes the window.
    event->ignore();
    emit closeRequested();
}
