// The formatter of cable, channel and group names: the text is the value; an edit is accepted
// only while the name keeps within its engine slot (29 characters, and 30 bytes of UTF-8 for a
// cable or channel, 40 for a group). Text over a limit, typed or pasted, is refused whole. A field
// given a longer text by setText is not acceptable (no returnPressed or editingFinished), so its
// owner reads the name on those signals only.
#pragma once

#include "NameLimits.h"

#include <QValidator>

class CQuKLenghtFormatter : public QValidator {
    Q_OBJECT
public:
    // A cable or channel name's limits unless told.
    explicit CQuKLenghtFormatter(QObject* parent = nullptr);
    CQuKLenghtFormatter(KvtNameLimit limit, QObject* parent = nullptr);

    KvtNameLimit limit() const { return m_limit; }
    State validate(QString& input, int& pos) const override;

private:
    KvtNameLimit m_limit;
};
