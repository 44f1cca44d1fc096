#pragma once
// Work on a thread of its own whose results its starter takes only once it has ended: the
// thread is joined before the starter reads what the work wrote, so the two never share a
// record while the work runs.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tvx {

class BackgroundTask {
  public:
    BackgroundTask() = default;
    BackgroundTask(const BackgroundTask &) = delete;
    BackgroundTask &operator=(const BackgroundTask &) = delete;
    ~BackgroundTask() { ended(-1); }

    // Begins work on a thread of its own; false when no thread could be had (nothing runs).
    bool begin(std::function<void()> work);
    // Begun and not yet seen to end.
    bool running() const { return thread_.joinable(); }
    // Whether the work has ended, waiting up to wait_ms for it (-1: until it has). Once it has,
    // the thread is joined: what the work wrote is the caller's from then on. True when nothing
    // was begun.
    bool ended(int wait_ms);

  private:
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
};

} // namespace tvx
