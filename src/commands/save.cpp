#include "commands/save.h"

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/messages.h"
#include "dialogs/store_messages.h"
#include "platform/base/clock.h"
#include "platform/fs/dos_stamp.h"
#include "platform/terminal/terminal.h"
#include "screen/video_setup.h"
#include "store/disk_look.h"

namespace tvx {

SaveOutcome save_waiting(const std::function<SaveOutcome()> &save, bool signal_ends_wait) {
    std::uint64_t deadline = 0;
    bool shown = false;
    SaveOutcome outcome;
    std::string state_problem; // said once a run: kept from the attempt that met it
    for (;;) {
        outcome = save();
        if (state_problem.empty()) state_problem = outcome.state_problem;
        if (outcome.result != SaveResult::BeingWritten) break;
        const std::uint64_t now = clock_now_ms();
        if (deadline == 0) deadline = now + WriterWaitMs;
        if (signal_ends_wait && terminal_termination_requested()) break;
        if (now >= deadline) {
            // Still being written: nothing is written over it.
            const bool list_changed = outcome.list_changed;
            outcome = keep_notes_apart_now(KeptBecause::BeingWritten);
            outcome.list_changed |= list_changed;
            break;
        }
        if (!shown && Video.grid) {
            status_box(" Waiting  ", StatusOpen);
            shown = true;
        }
        if (!clock_skip_virtual(LookPauseMs)) dos_pause_for_writer();
    }
    if (shown) status_box("", StatusClose);
    outcome.state_problem = state_problem;
    return outcome;
}

SaveOutcome save_notes_waiting(int compact, bool signal_ends_wait) {
    return save_waiting([compact] { return save_notes(compact); }, signal_ends_wait);
}

bool save_notes_asking(int compact, Reaction &reaction) {
    MergeDecisions decisions;
    // Nobody is asked once the program must end: the file's text of a clash stays.
    decisions.can_ask = Video.grid && !terminal_termination_requested();
    SaveOutcome outcome;
    std::string state_problem; // said once a run: kept from the attempt that met it
    for (;;) {
        outcome = save_waiting([&] { return save_notes(compact, decisions); }, true);
        if (state_problem.empty()) state_problem = outcome.state_problem;
        if (outcome.list_changed) reaction |= Reaction::RedrawList;
        if (outcome.result != SaveResult::Clash) break;
        // The list shows what the question is about (a larger note size taken meanwhile).
        const int answer = ask_yes_no(msg::NotesChanged);
        if (terminal_termination_requested()) {
            decisions.can_ask = false; // interrupted: not an answer, nobody can be asked now
            continue;
        }
        if (answer != 'Y') {
            outcome = keep_notes_apart_now(KeptBecause::Changed);
            break;
        }
        // This side's text for these clashes; the file is looked at again, and a clash that is
        // new there is asked about again.
        decisions.ours.insert(decisions.ours.end(), outcome.clashes.begin(), outcome.clashes.end());
    }
    outcome.state_problem = state_problem;
    show_save_outcome(outcome);
    return outcome.saved();
}

Reaction save_command() {
    Reaction reaction = Reaction::Stay;
    save_notes_asking(0, reaction);
    return reaction;
}

} // namespace tvx
