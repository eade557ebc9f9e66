#pragma once

#include "volume/VolumeDevice.h"

#include <memory>
#include <string>

namespace velmora {

// A read-only descriptor of a block device, or why there is none.
struct UDisksOpenResult {
    int Descriptor = -1; // owned by the caller; -1 when `Error` says why
    std::string Error;   // udisks2's own message, e.g. "Not authorized to perform operation"
};

// Asks udisks2 over the system bus for a read-only descriptor of `devicePath`
// (Block.OpenDevice with mode "r"). The desktop's polkit agent may ask the user for a
// password meanwhile, so the call waits up to `timeoutMs`. The window never runs as root:
// this is how it reads a device its user may not open. Never asks for write access.
UDisksOpenResult OpenDeviceThroughUDisks(const std::string& devicePath, int timeoutMs = 120000);

// The device to scan at `path`: read directly where this user may, and a block device
// this user may not read through udisks2's descriptor. When udisks2 hands none out,
// `refusal` says why and the device reads directly (and fails as before).
std::shared_ptr<const VolumeDevice> OpenDeviceToRead(const std::string& path, std::string& refusal);

} // namespace velmora
