#include "EngineMutex.h"

std::mutex& EngineMutex()
{
    // Never destroyed: a thread still holding it at exit must not meet a dead mutex.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
