#pragma once

#include "scan/ContentTypeCheck.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

// The content checks of a restore, done beside the writing: libmagic takes a millisecond
// or more per file, longer than writing a small one, so worker threads (each with its
// own checker) compare the first bytes written with the type the name says while the
// restore goes on. Only bytes already in memory are checked: nothing here reads the volume.
class ContentChecks {
public:
    ContentChecks() = default;
    ~ContentChecks();
    ContentChecks(const ContentChecks&) = delete;
    ContentChecks& operator=(const ContentChecks&) = delete;

    // Queues the check of the item at `index`. When many are waiting the caller checks
    // the oldest itself, so the queue stays short and the restore never waits for it.
    void Add(std::size_t index, std::string name, std::span<const std::byte> firstBytes);

    // Every check queued, once all are done, with the index it was queued under.
    std::vector<std::pair<std::size_t, ContentCheck>> Finish();

private:
    struct Job {
        std::size_t Index = 0;
        std::string Name;
        std::vector<std::byte> FirstBytes;
    };

    void StartWorkers();
    void Work();
    // Takes the oldest waiting job, if any, and checks it on this thread.
    bool CheckOne(std::unique_lock<std::mutex>& lock);

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> waiting_;
    std::vector<std::pair<std::size_t, ContentCheck>> done_;
    std::vector<std::thread> workers_;
    unsigned idle_ = 0; // workers waiting for a job
    bool started_ = false;
    bool finishing_ = false;
};

} // namespace velmora
