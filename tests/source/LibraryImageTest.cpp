/*
 * Drives the LibraryImage template with a fake C library whose functions record their calls in one
 * global ledger. The fakes are bound at compile time through LibraryFunctions, so a test steers
 * them by setting ledger fields before it calls the image or its device. The fixture clears the
 * ledger before each test and compares what was made with what was given back after it. The tests
 * follow the error path, from a failed step to the reason shown, and the handle's path from image
 * to device to close.
 */
#include "source/LibraryImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A library of the libyal shape that counts what is made and freed, and fails where told.
struct FakeHandle {};
struct FakeError {
    std::string Text;
};

struct Ledger {
    int HandlesMade = 0, HandlesClosed = 0, HandlesFreed = 0;
    int ErrorsMade = 0, ErrorsFreed = 0;
    bool InitializeFails = false;
    const char* ErrorText = "";  // what a failing call writes; "" writes no error object
    std::uint64_t MediaBytes = 1000;
    std::vector<std::uint64_t> ReadOffsets;
    bool ReadFails = false;
};
// The fakes are template arguments with the library's own signatures and get no context pointer,
// so what they share with the tests has to be global.
Ledger ledger;

void Fail(FakeError** error)
{
    // No error object is made without a text or without a place to put it. One that is made
    // belongs to the caller, who has to return it through ErrorFree.
    if (*ledger.ErrorText == '\0' || !error) return;
    *error = new FakeError{ledger.ErrorText};
    ++ledger.ErrorsMade;
}

int Initialize(FakeHandle** handle, FakeError** error)
{
    // A failed initialize makes no handle and counts none, so closing or freeing one afterwards
    // would unbalance the ledger in TearDown.
    if (ledger.InitializeFails) {
        Fail(error);
        return -1;
    }
    *handle = new FakeHandle;
    ++ledger.HandlesMade;
    return 1;
}

ssize_t Read(FakeHandle*, void* buffer, size_t size, off64_t offset, FakeError** error)
{
    ledger.ReadOffsets.push_back(static_cast<std::uint64_t>(offset));
    if (ledger.ReadFails) {
        Fail(error);
        return -1;
    }
    std::memset(buffer, 0x5A, size);
    return static_cast<ssize_t>(size);
}

int MediaSize(FakeHandle*, std::uint64_t* bytes, FakeError**)
{
    *bytes = ledger.MediaBytes;
    return 1;
}

int Close(FakeHandle*, FakeError**)
{
    ++ledger.HandlesClosed;
    return 0;
}

int Free(FakeHandle** handle, FakeError**)
{
    delete *handle;
    *handle = nullptr;
    ++ledger.HandlesFreed;
    return 1;
}

int Sprint(FakeError* error, char* text, size_t size)
{
    return std::snprintf(text, size, "%s", error->Text.c_str());
}

void ErrorFree(FakeError** error)
{
    delete *error;
    *error = nullptr;
    // Counted even when the pointer was null, so a needless call shows up in TearDown just as a
    // missing one does.
    ++ledger.ErrorsFreed;
}

// A step of the format that fails, as an open of a damaged file does.
int FailingStep(FakeHandle*, const char*, int, FakeError** error)
{
    Fail(error);
    return -1;
}

using Fake = LibraryFunctions<Initialize, Read, MediaSize, Close, Free, Sprint, ErrorFree>;

class LibraryImageTest : public ::testing::Test {
protected:
    void SetUp() override { ledger = {}; }
    void TearDown() override
    {
        // Whatever a test did, every handle and error object was given back once.
        EXPECT_EQ(ledger.HandlesClosed, ledger.HandlesMade);
        EXPECT_EQ(ledger.HandlesFreed, ledger.HandlesMade);
        EXPECT_EQ(ledger.ErrorsFreed, ledger.ErrorsMade);
    }
};

TEST_F(LibraryImageTest, AFailedStepGivesTheLibrarysRootCauseOrTheFallback)
{
    struct Case {
        const char* name;
        const char* errorText;
        const char* reason;
    };
    const Case cases[] = {
        {"stacked messages, last one first",
         "libfake_file_open: unable to open file.\nlibfake_io_read: unable to read header.\n",
         "libfake_io_read: unable to read header"},
        {"no error object", "", "libfake could not read the image"},
    };
    for (const Case& c : cases)
        for (const bool initializeFails : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (initializeFails ? ", at initialize" : ", at open"));
            ledger.InitializeFails = initializeFails;
            ledger.ErrorText = c.errorText;
            // Declared inside the loop so that each image is destroyed before the next case; the
            // ledger's counts add up over all four rounds.
            LibraryImage<Fake> image;
            ASSERT_FALSE(image.OpenFile(FailingStep, "disk.img", 1));
            EXPECT_EQ(image.ErrorText("libfake could not read the image"), c.reason);
        }
}

TEST_F(LibraryImageTest, TheDeviceOwnsTheHandleAndReadsThroughIt)
{
    std::shared_ptr<ContainerDevice> device;
    {
        LibraryImage<Fake> image;
        std::uint64_t mediaBytes = 0;
        ASSERT_TRUE(image.Initialize());
        ASSERT_TRUE(image.ReadMediaSize(mediaBytes));
        EXPECT_EQ(mediaBytes, 1000u);
        device = image.MakeDevice("disk.img", mediaBytes);
    }
    // Handed over, the handle outlives the image and is closed only with the device.
    EXPECT_EQ(ledger.HandlesClosed, 0);
    std::vector<std::byte> buffer(300, std::byte{0x11});
    // The media has 1000 bytes, so a read of 300 at 800 gets 200: index 199 is the last byte from
    // the library and index 200 the first one zeroed. The 0x11 fill differs from both, so an
    // untouched byte would show.
    EXPECT_EQ(device->ReadAt(800, buffer).Stop, DeviceReadStop::EndOfDevice);
    EXPECT_EQ(ledger.ReadOffsets, std::vector<std::uint64_t>{800});
    EXPECT_EQ(buffer[199], std::byte{0x5A});
    EXPECT_EQ(buffer[200], std::byte{0});

    ledger.ReadFails = true;
    ledger.ErrorText = "libfake_read: unreadable chunk";
    const DeviceRead failed = device->ReadAt(0, buffer);
    EXPECT_EQ(failed.Stop, DeviceReadStop::Failed);
    EXPECT_EQ(failed.Bytes, 0u);
    EXPECT_EQ(ledger.ErrorsMade, 1);

    device.reset();
    EXPECT_EQ(ledger.HandlesClosed, 1);
}

} // namespace
} // namespace velmora
