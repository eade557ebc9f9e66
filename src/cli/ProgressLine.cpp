/*
 * Redraws one terminal line by returning to its start and writing over it. Whether err is a
 * terminal is settled once, in the constructor, and the drawing methods return at once when it is
 * not.
 */
#include "cli/ProgressLine.h"

#include <algorithm>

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

void ProgressLine::ShowText(const std::string& text)
{
    if (!shown_) return;
    const std::string line = label_ + "... " + text;
    // Blanks what a longer line before it left.
    std::fprintf(err_, "\r%s%s", line.c_str(), std::string(width_ > line.size() ? width_ - line.size() : 0, ' ').c_str());
    // Show leaves the width alone, so Hide takes the larger of this and the percentage's own
    // width.
    width_ = std::max(width_, line.size());
    std::fflush(err_);
}

void ProgressLine::Hide()
{
    if (!shown_) return;
    // The label, "... ", three digits, "%" and a spare column.
    std::fprintf(err_, "\r%s\r", std::string(std::max(label_.size() + 9, width_), ' ').c_str());
    std::fflush(err_);
}

} // namespace velmora::cli
