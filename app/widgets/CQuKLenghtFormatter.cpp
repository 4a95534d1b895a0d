/*
 * Checks a name against the limit fixed at construction; the constructor without a limit passes
 * kCableNameLimit, so other kinds of name must give theirs.
 */
#include "CQuKLenghtFormatter.h"

#include <QString>

CQuKLenghtFormatter::CQuKLenghtFormatter(QObject* parent)
    : CQuKLenghtFormatter(kCableNameLimit, parent)
{
}

CQuKLenghtFormatter::CQuKLenghtFormatter(KvtNameLimit limit, QObject* parent)
    : QValidator(parent)
    , m_limit(limit)
{
}

QValidator::State CQuKLenghtFormatter::validate(QString& input, int& pos) const
{
    (void)pos;
    return KvtNameFits(input, m_limit) ? Acceptable : Invalid;
}
