#pragma once

#include <cstdio>
#include <string>

namespace velmora::cli {

// "Scanning...  42%" on one line of `err`, redrawn in place; shown only when `err` is a
// terminal, so piped output stays clean.
class ProgressLine {
public:
    ProgressLine(std::string label, std::FILE* err);

    void Show(int percent);
    // "Label... text" in place of the percentage.
    void ShowText(const std::string& text);
    // Blanks the line and returns the cursor to its start.
    void Hide();

private:
    std::string label_;
    std::FILE* err_;
    bool shown_;
    std::size_t width_ = 0; // the longest line drawn
};

} // namespace velmora::cli
