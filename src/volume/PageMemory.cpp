#include "volume/PageMemory.h"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace velmora {

namespace {

// The page buffers alive, for the SIGBUS handler, which may not lock: a fixed table of
// [start, end) slots, claimed and released with atomics. A buffer that finds no slot is
// still handed out, just never mapped into.
constexpr std::uintptr_t Claimed = 1; // a slot being filled or emptied
struct Slot {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
};
std::array<Slot, 64> liveBuffers;

std::size_t PageSize()
{
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t WholePages(std::size_t bytes)
{
    return (bytes + PageSize() - 1) / PageSize() * PageSize();
}

bool InPageBuffer(std::uintptr_t first, std::uintptr_t last)
{
    for (const Slot& slot : liveBuffers) {
        const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
        if (start > Claimed && start <= first && last <= slot.end.load(std::memory_order_acquire)) return true;
    }
    return false;
}

struct sigaction previousBusHandler {};

// A mapped file that shrank (an image truncated, a device gone) leaves pages with nothing
// behind them. Inside a page buffer such a page is replaced with zeros and the read
// retried; any other SIGBUS goes to the handler that was there before.
void OnBusError(int, siginfo_t* info, void*)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code == BUS_ADRERR && InPageBuffer(address, address + 1)) {
        void* page = reinterpret_cast<void*>(address & ~(std::uintptr_t{PageSize()} - 1));
        if (::mmap(page, PageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
            return;
    }
    ::sigaction(SIGBUS, &previousBusHandler, nullptr); // the fault repeats under it
}

void GuardMappedPages()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusHandler);
    });
}

} // namespace

void* AllocatePageBuffer(std::size_t bytes)
{
    void* start = ::mmap(nullptr, WholePages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    // Bytes copied in (from a container, or a device that cannot be mapped) fault in
    // 2 MiB at a time instead of 4 KiB: a page fault costs far more than the copy,
    // above all in a virtual machine. Only advice: without huge pages nothing changes.
    ::madvise(start, WholePages(bytes), MADV_HUGEPAGE);
    for (Slot& slot : liveBuffers) {
        std::uintptr_t free = 0;
        if (!slot.start.compare_exchange_strong(free, Claimed, std::memory_order_acq_rel)) continue;
        slot.end.store(reinterpret_cast<std::uintptr_t>(start) + WholePages(bytes), std::memory_order_release);
        slot.start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
        break;
    }
    return start;
}

void FreePageBuffer(void* start, std::size_t bytes)
{
    for (Slot& slot : liveBuffers) {
        auto expected = reinterpret_cast<std::uintptr_t>(start);
        if (!slot.start.compare_exchange_strong(expected, Claimed, std::memory_order_acq_rel)) continue;
        slot.end.store(0, std::memory_order_release);
        slot.start.store(0, std::memory_order_release);
        break;
    }
    ::munmap(start, WholePages(bytes));
}

bool MapFileInto(int fd, std::uint64_t offset, std::uint64_t fileBytes, std::span<std::byte> where)
{
    const auto first = reinterpret_cast<std::uintptr_t>(where.data());
    const std::size_t page = PageSize();
    if (where.empty() || first % page != 0 || where.size() % page != 0 || offset % page != 0 ||
        offset > fileBytes || where.size() > fileBytes - offset || !InPageBuffer(first, first + where.size()))
        return false;
    GuardMappedPages();
    // The page tables are filled for reading in one call, which costs far less than a
    // fault for every few pages as the scan reads them; a page is still copied only when
    // written. Only advice: an older kernel leaves the pages to come in by faults.
    if (::mmap(where.data(), where.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd,
               static_cast<off_t>(offset)) != MAP_FAILED) {
        ::madvise(where.data(), where.size(), MADV_POPULATE_READ);
        return true;
    }
    // A failed fixed mapping may already have taken the old pages away: put fresh ones back.
    ::mmap(where.data(), where.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    return false;
}

} // namespace velmora
