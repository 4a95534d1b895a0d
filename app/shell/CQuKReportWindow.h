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
    // A long report goes in piece by piece from the event loop, so that no step holds the GUI
    // thread for long; `ready` runs once the whole text is in (at once for a short one). A newer
    // report drops what is left of an older one.
    void setReport(const std::string& bytes, std::function<void()> ready = {});
    QString report() const;

    QPlainTextEdit* contentText() const;
    QPushButton* okButton() const;

private:
    void fillFrom(quint64 fill, QString text, qsizetype at, std::function<void()> ready);

    std::unique_ptr<Ui::CQuKReportWindow> m_ui;
    quint64 m_fill = 0;
};

// The clock the reports are dated by (the system's local time unless a test sets another; an
// empty function puts the system's back).
void KvtSetReportClock(std::function<QDateTime()> clock);
QDateTime KvtReportNow();

// The report's translated texts and the date of `now`, looked up on the GUI thread.
KvtReportTexts KvtReportTextsAt(const QDateTime& now);
