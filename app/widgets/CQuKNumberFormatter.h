// The number formatter of the level, filter, distance and delay fields: the text is the value, as
// typed (no check of its own). While Shift is held every edit is refused, and Shift with the digit
// key 1, 2 or 3 recalls that preset instead of typing (the system controller's preset1..preset3).
#pragma once

#include <QValidator>

class KvtLevelControl;
class QLineEdit;

class CQuKNumberFormatter : public QValidator {
    Q_OBJECT
public:
    explicit CQuKNumberFormatter(QObject* parent = nullptr);

    // Where Shift with 1, 2, 3 recalls the presets: the system level.
    void setSystemContrtoller(KvtLevelControl* controller) { m_pSystemController = controller; }

    // Makes this the formatter of `field`: its validator, and the watcher of its preset keys.
    void attach(QLineEdit* field);

    State validate(QString& input, int& pos) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KvtLevelControl* m_pSystemController = nullptr;
};
