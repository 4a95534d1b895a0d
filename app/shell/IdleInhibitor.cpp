/*
 * Takes logind's blocking idle lock on construction and closes its descriptor on destruction; a
 * refused lock leaves fd_ negative and is only logged.
 */
#include "IdleInhibitor.h"

#include "LogindInhibit.h"

#include <cstdio>
#include <unistd.h>

IdleInhibitor::IdleInhibitor()
{
    QString error;
    fd_ = TakeLogindInhibitor(QStringLiteral("idle"), QString::fromLatin1(kWhy), QStringLiteral("block"), &error);
    if (fd_ < 0)
        std::fprintf(stderr, "KVT: the session may go idle while loudspeakers are controlled: %s\n", qPrintable(error));
}

IdleInhibitor::~IdleInhibitor()
{
    if (fd_ >= 0)
        close(fd_);
}
