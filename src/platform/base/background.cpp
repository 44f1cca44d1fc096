/*
 * Runs one piece of work at a time on a thread of its own. The thread sets done_ under the lock
 * and signals changed_ as its last step; ended waits for that and then joins.
 */
#include "platform/base/background.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/base/host_seam.h"

namespace tvx {

bool BackgroundTask::begin(std::function<void()> work) {
    if (running()) return false;
    // Has to come before the thread starts: a true left from earlier work would send ended
    // straight to the join, past its time limit.
    done_ = false;
    try {
        thread_ = std::thread([this, work = std::move(work)] {
            work();
            seam::task_ending();
            const std::lock_guard<std::mutex> hold(lock_);
            done_ = true;
            changed_.notify_all();
        });
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

bool BackgroundTask::ended(int wait_ms) {
    if (!running()) return true;
    seam::task_asked();
    {
        std::unique_lock<std::mutex> hold(lock_);
        auto over = [this] { return done_; };
        if (wait_ms < 0)
            changed_.wait(hold, over);
        else if (!changed_.wait_for(hold, std::chrono::milliseconds(wait_ms), over))
            return false;
    }
    thread_.join();
    return true;
}

} // namespace tvx
