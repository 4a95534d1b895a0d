/*
 * Turns SIGTERM and SIGINT into an ordinary call from the event loop. The pipe and its notifier
 * are set up before the handlers, so the write end is valid by the time a signal can reach it.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    // The write may change errno while the interrupted code is about to read its own value.
    const int saved = errno;
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already carries the request.
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool InstallTerminationSignals(QObject* owner, std::function<void()> quit)
{
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "KVT: no pipe for SIGTERM and SIGINT (%s); they end KVT without closing the engine\n",
                     std::strerror(errno));
        return false;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        char buffer[64];
        bool any = false;
        // Drains until the non-blocking read finds the pipe empty: three signals waiting give
        // three bytes but one quit, and the notifier does not fire again for them.
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0)
            any = true;
        if (any)
            quit();
    });
    struct sigaction action { };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return true;
}
