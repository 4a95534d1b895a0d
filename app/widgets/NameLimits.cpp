#include "NameLimits.h"

#include <QString>

bool KvtNameFits(const QString& text, KvtNameLimit limit)
{
    // Code points: a character outside the basic plane is one character (two UTF-16 units).
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++characters;
    }
    return characters <= limit.characters && text.toUtf8().size() <= limit.bytes;
}
