#include "app/startup_load.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "dialogs/store_messages.h"
#include "platform/base/background.h"
#include "platform/base/critical.h"
#include "store/directory_load.h"
#include "store/file_table.h"

namespace tvx {
namespace {

// One thing the load would have shown, in the order it came.
struct Kept {
    enum Kind { Step, Notice, CriticalError } kind;
    LoadStep step = LoadStep::Scanning;
    LoadOutcome notice{};
    int dos_code = 0;
};

struct StartupLoad {
    BackgroundTask task;
    bool begun = false;
    // Written by the load's thread alone while it runs; read once it has ended.
    std::vector<Kept> kept;
    LoadOutcome outcome{};
    CriticalErrorHook handler = nullptr; // the one in force, which shows the box later
};

StartupLoad &Load() {
    static StartupLoad load;
    return load;
}

void keep(Kept kept) {
    Load().kept.push_back(std::move(kept));
}

void keep_step(LoadStep step) {
    keep({Kept::Step, step});
}

void keep_notice(const LoadOutcome &outcome) {
    keep({Kept::Notice, LoadStep::Scanning, outcome});
}

// As the handler in force leaves it for the operation that failed: said (later), the flag set.
void keep_critical_error(int dos_code) {
    keep({Kept::CriticalError, LoadStep::Scanning, {}, dos_code});
    if (Load().handler) CriticalErrorFlag = 'Y';
}

} // namespace

void begin_startup_load() {
    StartupLoad &l = Load();
    l.kept.clear();
    l.outcome = {};
    l.handler = critical_set_hook(keep_critical_error);
    l.begun = l.task.begin([] {
        Load().outcome =
            load_directory({.comments = true, .progress = keep_step, .notice = keep_notice});
    });
    if (!l.begun) critical_set_hook(l.handler);
}

bool startup_load_ended(int wait_ms) {
    return Load().task.ended(wait_ms);
}

LoadOutcome show_startup_load() {
    StartupLoad &l = Load();
    if (!l.begun) return load_directory_shown({.comments = true});
    l.begun = false;
    l.task.ended(-1);
    critical_set_hook(l.handler);
    // The boxes said now leave the flag as the load left it, for its outcome to read.
    const std::uint8_t flag = CriticalErrorFlag;
    for (const Kept &k : l.kept) {
        switch (k.kind) {
        case Kept::Step: show_load_step(k.step); break;
        case Kept::Notice: show_load_outcome(k.notice); break;
        case Kept::CriticalError: critical_raise(k.dos_code); break;
        }
    }
    CriticalErrorFlag = flag;
    l.kept.clear();
    show_load_outcome(l.outcome);
    return l.outcome;
}

} // namespace tvx
