/*
 * Answers the host's questions from whatever was plugged in, with a fixed answer where nothing
 * was.
 */
#include "recovery/HeadlessHost.h"

namespace velmora {

bool HeadlessHost::FolderExists(const std::u16string& folderPath) { return !folders_ || folders_->Exists(folderPath); }

std::uint64_t HeadlessHost::AvailablePhysicalMemory() { return memory_ ? memory_() : 0; }

void HeadlessHost::SetGauge(int percent)
{
    if (gauge_) gauge_(percent);
}

} // namespace velmora
