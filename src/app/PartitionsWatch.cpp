#include "app/PartitionsWatch.h"

#include "text/TextFileReader.h"

namespace velmora {

namespace {

// An unreadable file reads as empty and so counts as a change once, not on every look.
std::string TextOf(const std::string& path) { return ReadWholeTextFile(path).value_or(std::string()); }

} // namespace

PartitionsWatch::PartitionsWatch(std::string path) : path_(std::move(path)), lastText_(TextOf(path_)) {}

bool PartitionsWatch::Changed()
{
    std::string text = TextOf(path_);
    if (text == lastText_) return false;
    lastText_ = std::move(text);
    return true;
}

} // namespace velmora
