#include "CQuKNumberFormatter.h"

#include "LevelControl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

CQuKNumberFormatter::CQuKNumberFormatter(QObject* parent)
    : QValidator(parent)
{
}

void CQuKNumberFormatter::attach(QLineEdit* field)
{
    field->setValidator(this);
    field->installEventFilter(this);
}

QValidator::State CQuKNumberFormatter::validate(QString& input, int& pos) const
{
    (void)input;
    (void)pos;
    // The modifiers of the event being handled: with Shift down, nothing typed gets in.
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) ? Invalid : Acceptable;
}

bool CQuKNumberFormatter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const int preset = KvtPresetOfKey(*key)) {
            if (type == QEvent::ShortcutOverride) {
                // The field keeps the key from the window's shortcuts.
                event->accept();
                return false;
            }
            if (m_pSystemController != nullptr)
                m_pSystemController->preset(preset);
            return true;
        }
        // A character typed with Shift is refused here too: the field takes back an edit its
        // validator refuses only while its text was acceptable before.
        if (type == QEvent::KeyPress && key->modifiers().testFlag(Qt::ShiftModifier) && !key->text().isEmpty() &&
            key->text().at(0).isPrint())
            return true;
    }
    return QValidator::eventFilter(watched, event);
}
