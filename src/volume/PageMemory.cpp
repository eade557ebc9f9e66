#include "volume/PageMemory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace velmora {

namespace {

// The page buffers alive, for the SIGBUS handler, which may not lock: a fixed table of
// [start, end) slots, claimed and released with atomics. A buffer that finds no slot is
// still handed out, just never mapped into. Each slot keeps the pages the handler put
// zeros into as a few runs; a page that finds no run lowers `lostFrom`, and everything
// from there on counts as lost (an image cut short loses its whole end anyway).
constexpr std::uintptr_t Claimed = 1; // a slot being filled or emptied
constexpr std::size_t LostRunsPerBuffer = 16;
struct LostRun {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
};
struct Slot {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::size_t> lostRuns{0};
    std::array<LostRun, LostRunsPerBuffer> lost;
    std::atomic<std::uintptr_t> lostFrom{UINTPTR_MAX};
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

Slot* BufferHolding(std::uintptr_t first, std::uintptr_t last)
{
    for (Slot& slot : liveBuffers) {
        const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
        if (start > Claimed && start <= first && last <= slot.end.load(std::memory_order_acquire)) return &slot;
    }
    return nullptr;
}

bool InPageBuffer(std::uintptr_t first, std::uintptr_t last)
{
    return BufferHolding(first, last) != nullptr;
}

// Called from the SIGBUS handler: only atomics, no locks, no allocation.
void NoteLostPage(Slot& slot, std::uintptr_t page)
{
    const std::uintptr_t next = page + PageSize();
    const std::size_t used = std::min(slot.lostRuns.load(std::memory_order_acquire), LostRunsPerBuffer);
    for (std::size_t i = 0; i < used; ++i) {
        LostRun& run = slot.lost[i];
        std::uintptr_t end = run.end.load(std::memory_order_acquire);
        if (end == page && run.end.compare_exchange_strong(end, next, std::memory_order_acq_rel)) return;
        std::uintptr_t start = run.start.load(std::memory_order_acquire);
        if (start == next && run.start.compare_exchange_strong(start, page, std::memory_order_acq_rel)) return;
        if (start <= page && page < end) return;
    }
    const std::size_t claimed = slot.lostRuns.fetch_add(1, std::memory_order_acq_rel);
    if (claimed < LostRunsPerBuffer) {
        slot.lost[claimed].end.store(next, std::memory_order_release);
        slot.lost[claimed].start.store(page, std::memory_order_release);
        return;
    }
    std::uintptr_t from = slot.lostFrom.load(std::memory_order_acquire);
    while (page < from && !slot.lostFrom.compare_exchange_weak(from, page, std::memory_order_acq_rel)) {
    }
}

void ForgetLostPages(Slot& slot)
{
    for (LostRun& run : slot.lost) {
        run.start.store(0, std::memory_order_relaxed);
        run.end.store(0, std::memory_order_relaxed);
    }
    slot.lostFrom.store(UINTPTR_MAX, std::memory_order_relaxed);
    slot.lostRuns.store(0, std::memory_order_release);
}

struct sigaction previousBusHandler {};

// A mapped file that shrank (an image truncated, a device gone) or whose bytes cannot be
// read leaves pages with nothing behind them. Inside a page buffer such a page is
// replaced with zeros, noted as lost, and the read retried; any other SIGBUS goes to the
// handler that was there before.
void OnBusError(int, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    Slot* slot = info->si_code == BUS_ADRERR ? BufferHolding(address, address + 1) : nullptr;
    if (slot) {
        const std::uintptr_t page = address & ~(std::uintptr_t{PageSize()} - 1);
        if (::mmap(reinterpret_cast<void*>(page), PageSize(), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            NoteLostPage(*slot, page);
            errno = savedErrno;
            return;
        }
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
        ForgetLostPages(slot);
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

bool AddressSpaceFor(std::size_t bytes)
{
    void* start = ::mmap(nullptr, WholePages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return false;
    ::munmap(start, WholePages(bytes));
    return true;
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
    // written. Pages that cannot be read (an I/O error, a file cut meanwhile) make the
    // call fail: then the range is read instead, which says where it fails. A kernel
    // without the advice (EINVAL) leaves the pages to come in by faults.
    if (::mmap(where.data(), where.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd,
               static_cast<off_t>(offset)) != MAP_FAILED) {
        if (::madvise(where.data(), where.size(), MADV_POPULATE_READ) == 0 || errno == EINVAL) return true;
    }
    // A failed fixed mapping may already have taken the old pages away, and a mapping
    // that could not be filled is no use: put fresh pages back.
    ::mmap(where.data(), where.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    return false;
}

void ForgetLostPagesOf(const void* start)
{
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    if (Slot* slot = BufferHolding(first, first + 1)) ForgetLostPages(*slot);
}

std::vector<LostBytes> LostPagesIn(std::span<const std::byte> where)
{
    std::vector<LostBytes> lost;
    const auto first = reinterpret_cast<std::uintptr_t>(where.data());
    const std::uintptr_t last = first + where.size();
    const Slot* slot = where.empty() ? nullptr : BufferHolding(first, last);
    if (!slot) return lost;
    const auto keep = [&](std::uintptr_t start, std::uintptr_t end) {
        start = std::max(start, first);
        end = std::min(end, last);
        if (start < end) lost.push_back({start - first, end - first});
    };
    const std::size_t used = std::min(slot->lostRuns.load(std::memory_order_acquire), LostRunsPerBuffer);
    for (std::size_t i = 0; i < used; ++i) {
        const std::uintptr_t start = slot->lost[i].start.load(std::memory_order_acquire);
        if (start != 0) keep(start, slot->lost[i].end.load(std::memory_order_acquire));
    }
    keep(slot->lostFrom.load(std::memory_order_acquire), last);
    std::sort(lost.begin(), lost.end(), [](const LostBytes& a, const LostBytes& b) { return a.Begin < b.Begin; });
    std::vector<LostBytes> joined;
    for (const LostBytes& bytes : lost) {
        if (!joined.empty() && bytes.Begin <= joined.back().End) joined.back().End = std::max(joined.back().End, bytes.End);
        else joined.push_back(bytes);
    }
    return joined;
}

} // namespace velmora
