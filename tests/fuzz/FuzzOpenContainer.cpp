// Opening a container image (E01, VHD, VHDX, VMDK, QCOW2) through its library, then
// reading the disk inside it.
//
// Input: one byte that picks the format, then the image file's bytes. The image is
// written to this process's scratch folder and opened as that format; if its library
// takes it, a few reads at offsets taken from the image's end must succeed or fail
// cleanly, and nothing past the media's size is read as data.

#include "FuzzSupport.h"
#include "language/ContainerMessages.h"
#include "source/ContainerDevice.h"
#include "source/Source.h"

#include <fstream>

using namespace velmora;

namespace {

struct Kind {
    SourceFormat Format;
    const char* FileName;
};
constexpr Kind Kinds[] = {
    {SourceFormat::E01, "image.E01"},   {SourceFormat::VHD, "image.vhd"},     {SourceFormat::VHDX, "image.vhdx"},
    {SourceFormat::VMDK, "image.vmdk"}, {SourceFormat::QCOW2, "image.qcow2"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    const Kind& kind = Kinds[in.Byte() % std::size(Kinds)];
    const std::vector<std::byte> image = in.Rest();
    const std::string path = (fuzz::ScratchFolder() / kind.FileName).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

    auto opening = OpenContainer(kind.Format, path);
    if (auto* device = std::get_if<std::shared_ptr<ContainerDevice>>(&opening)) {
        const std::uint64_t media = (*device)->MediaBytes();
        std::vector<std::byte> buffer(4096);
        for (const std::uint64_t offset : {std::uint64_t{0}, media / 2, media > 4096 ? media - 4096 : 0, media})
            (*device)->ReadAt(offset, buffer);
        // What the source layer makes of it: its table and its volumes' first bytes.
        DescribeSource(path, kind.Format, *device, std::min<std::uint64_t>(media, std::uint64_t{1} << 40));
    } else {
        // Every refusal can be worded for the user.
        FUZZ_CHECK(!ContainerProblemText(std::get<ContainerProblem>(opening)).empty());
    }
    return 0;
}
