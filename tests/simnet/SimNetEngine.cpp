/*
 * Starts, closes and calls the global KVT engine, taking its exchange lock around each access to
 * KVT.
 */
#include "SimNetEngine.h"

#include "KVTExport.h"
#include "KVTLinkSeam.h"
#include "TKVT.h"

#include <mutex>

namespace simnet {

SimNetEngine::~SimNetEngine()
{
    if (started_)
        close();
}

bool SimNetEngine::start()
{
    if (!sim_.loaded())
        return false;
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        KVT->Start_KVT();
    }
    // Set even when start() goes on to return false for a missing device or link, so the
    // destructor still closes the engine.
    started_ = true;
    std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
    return KVT->ISDeviceConnected() && g_kvtLinkOps.load() != nullptr;
}

void SimNetEngine::close()
{
    std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
    KVT->Close_KVT();
    started_ = false;
}

void SimNetEngine::call(const std::function<void()>& f)
{
    std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
    f();
}

} // namespace simnet
