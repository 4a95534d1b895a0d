/*
 * Polls the application's top-level widgets from a timer, records each visible dialog once and
 * gives it the answer at the front of a queue. The timer also fires inside the event loop of a
 * modal exec(), which is how a dialog gets answered while the test's own call is still blocked in
 * it. Answers are therefore queued before the action that opens the dialog. Recorded dialogs and
 * their records sit at equal indices in two lists that only grow.
 */
#include "DialogAnswerer.h"

#include "AppFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

DialogAnswerer::DialogAnswerer()
{
    connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::scan);
    timer_.start(5);
}

DialogAnswerer::~DialogAnswerer() = default;

void DialogAnswerer::answerNext(int code) { answers_.push_back({false, code, {}}); }

void DialogAnswerer::answerNextByName(const QString& buttonObjectName)
{
    answers_.push_back({true, 0, buttonObjectName});
}

int DialogAnswerer::answeredCount() const
{
    int n = 0;
    for (const auto& s : seen_)
        n += s.answered ? 1 : 0;
    return n;
}

bool DialogAnswerer::waitForAnswered(int count, int timeoutMs)
{
    // Counts from construction on, so a second wait in one test needs the running total, not 1
    // again.
    return kvt_testing::WaitUntil([&] { return answeredCount() >= count; }, timeoutMs);
}

bool DialogAnswerer::waitForSeen(int count, int timeoutMs)
{
    return kvt_testing::WaitUntil([&] { return static_cast<int>(seen_.size()) >= count; }, timeoutMs);
}

// Handles a dialog in two stages, so one first seen without a queued answer can still be answered
// by a later pass.
void DialogAnswerer::scan()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible())
            continue;
        bool known = false;
        // A destroyed dialog leaves a null QPointer that matches nothing, so a new dialog at the
        // same address gets a record of its own.
        for (const auto& k : known_)
            known = known || k == dialog;
        size_t index = 0;
        if (!known) {
            known_.emplace_back(dialog);
            // Taken at first sight; later changes of the title or text are not recorded.
            Seen s;
            s.className = QString::fromLatin1(dialog->metaObject()->className());
            s.objectName = dialog->objectName();
            s.title = dialog->windowTitle();
            s.windowModal = dialog->windowModality() == Qt::WindowModal;
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                s.text = box->text();
                s.informativeText = box->informativeText();
            }
            seen_.push_back(s);
            index = seen_.size() - 1;
        } else {
            // Already recorded: answer it only if it is still waiting and an answer is queued now.
            index = seen_.size();
            for (size_t i = 0; i < known_.size(); ++i)
                if (known_[i] == dialog)
                    index = i;
            if (index >= seen_.size() || seen_[index].answered)
                continue;
        }
        if (answers_.empty())
            continue;
        // A copy, since its name and code are still read after pop_front.
        const Answer a = answers_.front();
        // An answer leaves the queue only once it was accepted. If the named button is missing or
        // hidden, it stays in front for the next dialog or the next pass.
        if (answer(dialog, a)) {
            answers_.pop_front();
            seen_[index].answered = true;
            seen_[index].answer = a.byName ? a.name : QString::number(a.code);
        }
    }
}

// Tries a named button alone, or else the answerCode property, then message box roles, then accept
// or reject.
bool DialogAnswerer::answer(QDialog* dialog, const Answer& a)
{
    const auto buttons = dialog->findChildren<QAbstractButton*>();
    if (a.byName) {
        for (QAbstractButton* b : buttons)
            if (b->objectName() == a.name && b->isVisible() && b->isEnabled()) {
                b->click();
                return true;
            }
        return false;
    }
    for (QAbstractButton* b : buttons) {
        const QVariant code = b->property("answerCode");
        // A button without the property yields an invalid value whose toInt() is 0, which would
        // pass for code 0.
        if (code.isValid() && code.toInt() == a.code && b->isVisible()) {
            b->click();
            return true;
        }
    }
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        QAbstractButton* chosen = nullptr;
        // May be null; the roles below then decide, and the first match wins.
        if (a.code == 1)
            chosen = box->defaultButton();
        for (QAbstractButton* b : box->buttons()) {
            if (chosen != nullptr)
                break;
            const auto role = box->buttonRole(b);
            if (a.code == 1 && (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole))
                chosen = b;
            else if (a.code == 0 && (role == QMessageBox::RejectRole || role == QMessageBox::NoRole))
                chosen = b;
            else if (a.code == -1 && (role == QMessageBox::DestructiveRole || role == QMessageBox::ActionRole))
                chosen = b;
        }
        if (chosen == nullptr)
            return false;
        chosen->click();
        return true;
    }
    // Also reached by a dialog whose buttons carry no matching code: it is closed directly,
    // without a click. Codes 0 and -1 both reject.
    if (a.code == 1)
        dialog->accept();
    else
        dialog->reject();
    return true;
}
