/*
 * Answers Acceptable or Invalid, never Intermediate, so a line edit refuses an overlong edit at
 * once.
 */
#include "CQuKLenght20Text.h"

CQuKLenght20Text::CQuKLenght20Text(QObject* parent)
    : QValidator(parent)
{
}

QValidator::State CQuKLenght20Text::validate(QString& input, int& pos) const
{
    (void)pos;
    return KvtNameFits(input, kConnectionNameLimit) ? Acceptable : Invalid;
}
