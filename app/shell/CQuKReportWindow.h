// The report window: a setup's or one loudspeaker's report as plain text, read only, and the OK
// button that leaves it. The main controller and the system controller each have one.
#pragma once

#include "ControllerWindow.h"
#include "SetupReport.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class CQuKReportWindow;
}

class QPlainTextEdit;
class QPushButton;

class CQuKReportWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKReportWindow(QWidget* parent = nullptr);
    ~CQuKReportWindow() override;

    // The report's bytes as text: whole, and bytes that are not UTF-8 as replacement characters.
    void setReport(const std::string& bytes);
    QString report() const;

    QPlainTextEdit* contentText() const;
    QPushButton* okButton() const;

private:
    std::unique_ptr<Ui::CQuKReportWindow> m_ui;
};

// The clock the reports are dated by (the system's local time unless a test sets another; an
// empty function puts the system's back).
void KvtSetReportClock(std::function<QDateTime()> clock);
QDateTime KvtReportNow();

// The report's translated texts and the date of `now`, looked up on the GUI thread.
KvtReportTexts KvtReportTextsAt(const QDateTime& now);
