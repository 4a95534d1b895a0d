// An EngineWorker job whose result goes back to a window's controller: `work` runs on the worker
// (under EngineLock, as every job does), then `then` on the GUI thread, only while `owner` still
// exists. `pending`, a count of the owner's jobs under way that its "settled" test reads, goes up
// now and down just before `then` runs.
#pragma once

#include "EngineWorker.h"
#include "GuiInbox.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

inline void KvtWorkerJob(QObject* owner, int& pending, std::function<void()> work, std::function<void()> then)
{
    ++pending;
    QPointer<QObject> self(owner);
    int* count = &pending;
    auto done = std::make_shared<std::function<void()>>(std::move(then));
    EngineWorker::instance().post([self, count, work = std::move(work), done] {
        if (work)
            work();
        PostToGui([self, count, done] {
            if (!self)
                return;
            --*count;
            if (*done)
                (*done)();
        });
    });
}
