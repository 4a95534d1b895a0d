// The formatter of the wizard's connection names (and loudspeaker names): the text is the value;
// an edit is accepted only while the name keeps within 20 characters and 29 bytes of UTF-8.
#pragma once

#include "NameLimits.h"

#include <QValidator>

class CQuKLenght20Text : public QValidator {
    Q_OBJECT
public:
    explicit CQuKLenght20Text(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
};
