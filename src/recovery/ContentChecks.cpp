#include "recovery/ContentChecks.h"

#include <algorithm>
#include <new>
#include <sched.h>
#include <system_error>

namespace velmora {

namespace {

// libmagic takes one to several milliseconds for a file of text, a hundred times longer
// than writing it, so the checks get every processor this process may run on but the
// one the restore writes from; this many at the most, as each worker's checker holds
// libmagic's database (some 10 MiB once used).
constexpr unsigned MostWorkers = 7;
// Checks that may wait per worker before the restore's thread takes some on itself.
constexpr std::size_t WaitingPerWorker = 32;

// The processors this process may run on (taskset and cgroups narrow them), which the
// machine's count alone does not tell.
unsigned UsableProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::thread::hardware_concurrency();
}

unsigned WorkerCount()
{
    const unsigned processors = UsableProcessors();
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
    // A busy worker takes the next job without being woken: no wake-up per file.
    if (idle_ > 0) wake_.notify_one();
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
        ++idle_;
        wake_.wait(lock, [this] { return finishing_ || !waiting_.empty(); });
        --idle_;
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
