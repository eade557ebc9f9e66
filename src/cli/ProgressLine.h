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
    // Blanks the line and returns the cursor to its start.
    void Hide();

private:
    std::string label_;
    std::FILE* err_;
    bool shown_;
};

} // namespace velmora::cli
