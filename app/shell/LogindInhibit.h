// logind's Inhibit call on the system bus, shared by the idle and the sleep inhibitor.
#pragma once

#include <QString>

// org.freedesktop.login1.Manager.Inhibit(what, "KVT", why, mode). Returns the lock's descriptor
// (close it to release the lock), or -1 with the reason in *error.
int TakeLogindInhibitor(const QString& what, const QString& why, const QString& mode, QString* error);
