// Answers the modal dialogs and alert sheets a window test brings up, and records what they said.
//
//   DialogAnswerer answers;            // watches from now on (GUI thread)
//   answers.answerNext(1);             // the next dialog gets answer code 1 (its default button)
//   ... the action that opens it ...
//   ASSERT_TRUE(answers.waitForAnswered(1));
//   EXPECT_EQ(answers.seen()[0].text, qtTrId("NoHelp"));
//
// Answer codes are the system's: 1 the default button, 0 the alternate, -1 the other. A button
// is chosen by its dynamic property "answerCode" (int) when a button has one; else code 1 is the
// dialog's default button (a QDialog without buttons: accept), 0 and -1 the buttons with the
// reject and the other roles (a QDialog: reject). answerNextByName clicks the button of that
// object name. A dialog that appears with no answer queued is recorded and left open.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <vector>

class QDialog;

class DialogAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString className;
        QString objectName;
        QString title;
        QString text; // a QMessageBox's text
        QString informativeText;
        bool windowModal = false;
        bool answered = false;
        QString answer; // the code or name used
    };

    DialogAnswerer();
    ~DialogAnswerer() override;

    void answerNext(int code);
    void answerNextByName(const QString& buttonObjectName);
    const std::vector<Seen>& seen() const { return seen_; }
    int answeredCount() const;
    // Runs the event loop until `count` dialogs have been answered (or `timeoutMs` passes).
    bool waitForAnswered(int count, int timeoutMs = 5000);
    // Until `count` dialogs have been seen.
    bool waitForSeen(int count, int timeoutMs = 5000);

private:
    struct Answer {
        bool byName = false;
        int code = 0;
        QString name;
    };
    void scan();
    bool answer(QDialog* dialog, const Answer& a);

    QTimer timer_;
    std::deque<Answer> answers_;
    std::vector<Seen> seen_;
    std::vector<QPointer<QDialog>> known_;
};
