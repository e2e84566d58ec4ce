// VxTimers: the engine's periodic callbacks that belong to no one window: the script
// timers of sheets ("OnTimer") and the hint window's delays. Each record names a callback
// and an owner; records of the same interval share one platform timer, which ticks them in
// the order they were set. Setting a record again replaces its interval; an interval of 0
// or less stops it.
#pragma once

#include <cstdint>

namespace vx {

class VxTimers {
public:
    using Callback = void (*)(void* owner);

    // Replaces the record of (callback, owner) by one of the interval, or removes it for an
    // interval of 0 or less.
    static void Set(Callback callback, void* owner, int32_t interval);
    static void Kill(Callback callback, void* owner);
    // Every record goes and every platform timer stops.
    static void KillAll();
    // The platform timer that ticks the record, 0 without one.
    static int32_t TimerIdOf(Callback callback, void* owner);
    // How many platform timers run.
    static int32_t PlatformTimers();
    // The sheets' script timers go through this service from now on ("OnTimer" runs on
    // each tick).
    static void InstallScriptTimers();
};

}  // namespace vx
