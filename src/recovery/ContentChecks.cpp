#include "recovery/ContentChecks.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace velmora {

namespace {

// At most this many workers: with the restore's own thread, four checks at a time keep
// up with writing on a fast disk without taking over the machine.
constexpr unsigned MostWorkers = 3;
// Checks that may wait per worker before the restore's thread takes some on itself.
constexpr std::size_t WaitingPerWorker = 32;

unsigned WorkerCount()
{
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors > 1 ? processors - 1 : 1u, 1u, MostWorkers);
}

} // namespace

ContentChecks::~ContentChecks() { Finish(); }

void ContentChecks::StartWorkers()
{
    started_ = true;
    const unsigned count = WorkerCount();
    for (unsigned i = 0; i < count; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break; // no thread to be had: the restore's own thread checks what waits
        }
    }
}

void ContentChecks::Add(std::size_t index, std::string name, std::span<const std::byte> firstBytes)
{
    std::unique_lock lock(lock_);
    if (!started_) StartWorkers();
    waiting_.push_back({index, std::move(name), {firstBytes.begin(), firstBytes.end()}});
    wake_.notify_one();
    while (waiting_.size() > std::max<std::size_t>(workers_.size(), 1) * WaitingPerWorker) CheckOne(lock);
}

bool ContentChecks::CheckOne(std::unique_lock<std::mutex>& lock)
{
    if (waiting_.empty()) return false;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    ContentCheck check;
    try {
        check = ThreadContentChecker().Check(job.Name, job.FirstBytes);
    } catch (const std::bad_alloc&) {
        // a check refused memory: the file stays unjudged by its content
    }
    lock.lock();
    done_.emplace_back(job.Index, std::move(check));
    return true;
}

void ContentChecks::Work()
{
    std::unique_lock lock(lock_);
    for (;;) {
        wake_.wait(lock, [this] { return finishing_ || !waiting_.empty(); });
        if (!CheckOne(lock) && finishing_) return;
    }
}

std::vector<std::pair<std::size_t, ContentCheck>> ContentChecks::Finish()
{
    std::unique_lock lock(lock_);
    while (CheckOne(lock)) {
    }
    finishing_ = true;
    lock.unlock();
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    lock.lock();
    finishing_ = false;
    started_ = false;
    return std::exchange(done_, {});
}

} // namespace velmora
