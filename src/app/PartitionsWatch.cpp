#include "app/PartitionsWatch.h"

#include <fstream>
#include <sstream>

namespace velmora {

namespace {

// Files under /proc report no size, so the text is read as a stream; an unreadable
// file reads as empty and so counts as a change once, not on every look.
std::string TextOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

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
