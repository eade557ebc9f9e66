#include "cli/ProgressLine.h"

#include <unistd.h>

namespace velmora::cli {

ProgressLine::ProgressLine(std::string label, std::FILE* err)
    : label_(std::move(label)), err_(err), shown_(::isatty(::fileno(err)) == 1)
{
}

void ProgressLine::Show(int percent)
{
    if (!shown_) return;
    std::fprintf(err_, "\r%s... %3d%%", label_.c_str(), percent);
    std::fflush(err_);
}

void ProgressLine::Hide()
{
    if (!shown_) return;
    // The label, "... ", three digits, "%" and a spare column.
    std::fprintf(err_, "\r%s\r", std::string(label_.size() + 9, ' ').c_str());
    std::fflush(err_);
}

} // namespace velmora::cli
