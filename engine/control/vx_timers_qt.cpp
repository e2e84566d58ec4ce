// The engine's timer records over the platform's timer service.
#include "engine/control/vx_timers.h"

#include <algorithm>
#include <vector>

#include "engine/model/vx_element.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/script/vx_script_object_model.h"
#include "platform/ui/timers.h"

namespace vx {

namespace {

// Keeps a list of callback records and runs them from as few platform timers as there are
// different intervals. Set joins a record to a running timer of the same interval or starts one;
// the platform tick enters Dispatch, which calls the records with that id. Kill stops a platform
// timer when its last record goes. Sheets reach this through the script timer hook, which
// InstallScriptTimers must set first.
struct Record {
    VxTimers::Callback callback;
    void* owner;
    int32_t id;
    int32_t interval;
};

std::vector<Record>& Records() {
    static std::vector<Record> records;
    return records;
}

// The owner the platform timers are set under.
const void* ServiceOwner() {
    static const char owner = 0;
    return &owner;
}

void Dispatch(int32_t id) {
    // The records of this tick, taken first: a callback may kill or set records (its own
    // too), and each one still due is called once.
    std::vector<Record> due;
    for (const Record& r : Records())
        if (r.id == id) due.push_back(r);
    for (const Record& r : due) {
        const auto& now = Records();
        // The id is compared too, so a record that an earlier callback moved to another id is not
        // called in this tick.
        const bool alive = std::any_of(now.begin(), now.end(), [&r](const Record& x) {
            return x.callback == r.callback && x.owner == r.owner && x.id == r.id;
        });
        if (alive) r.callback(r.owner);
    }
}

void OnScriptTimer(void* owner) {
    auto* sheet = static_cast<VxUnit*>(owner);
    // The owner may be a sheet that is already gone, so its existence is checked before its script
    // runs.
    if (VxUnitExists(sheet)) RunUnitEvent(sheet, u"OnTimer");
}

}  // namespace

void VxTimers::Kill(Callback callback, void* owner) {
    std::vector<Record>& records = Records();
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const Record& r) { return r.callback == callback && r.owner == owner; });
    if (it == records.end()) return;
    // Read before the erase, which makes the iterator invalid.
    const int32_t id = it->id;
    records.erase(it);
    const bool shared = std::any_of(records.begin(), records.end(), [id](const Record& r) { return r.id == id; });
    if (!shared) kv::ui::Timers().Kill(ServiceOwner(), id);
}

void VxTimers::Set(Callback callback, void* owner, int32_t interval) {
    // Removing first makes this a replacement and puts the record at the end of the tick order;
    // with an interval of 0 or less the work ends there.
    Kill(callback, owner);
    if (interval <= 0 || callback == nullptr) return;
    std::vector<Record>& records = Records();
    for (const Record& r : records) {
        if (r.interval == interval) {
            // The push may move the vector's storage, so the loop must not go on after it.
            records.push_back({callback, owner, r.id, interval});
            return;
        }
    }
    // Takes the lowest free id: with 1 and 3 in use it is 2.
    int32_t id = 1;
    while (std::any_of(records.begin(), records.end(), [id](const Record& r) { return r.id == id; })) ++id;
    // Captures only the id; Dispatch looks up the records when the tick comes.
    kv::ui::Timers().Set(ServiceOwner(), id, interval, [id] { Dispatch(id); });
    // A platform timer that did not start leaves no record behind.
    if (!kv::ui::Timers().IsSet(ServiceOwner(), id)) return;
    records.push_back({callback, owner, id, interval});
}

void VxTimers::KillAll() {
    kv::ui::Timers().KillAll(ServiceOwner());
    Records().clear();
}

int32_t VxTimers::TimerIdOf(Callback callback, void* owner) {
    for (const Record& r : Records())
        if (r.callback == callback && r.owner == owner) return r.id;
    return 0;
}

int32_t VxTimers::PlatformTimers() {
    // Counts distinct ids: records with ids 1, 1 and 2 make two timers.
    std::vector<int32_t> ids;
    for (const Record& r : Records())
        if (std::find(ids.begin(), ids.end(), r.id) == ids.end()) ids.push_back(r.id);
    return static_cast<int32_t>(ids.size());
}

void VxTimers::InstallScriptTimers() {
    VxScriptTimerHookInUse() = [](VxElement* sheet, int32_t interval) {
        VxTimers::Set(&OnScriptTimer, sheet, interval);
    };
}

}  // namespace vx
