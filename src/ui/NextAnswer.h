#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <utility>

namespace velmora {

// What a box would have shown when a test had answered it beforehand.
struct AnsweredShowing {
    QString Caption;
    QString Text;
};

// A test seam of a modal box: an answer set beforehand is what the box's next showing
// returns at once, without a window, and what it would have shown is kept for the test.
// Answers queued after it answer the showings after that, in order.
// GUI tests answer boxes this way instead of timers that wait for a window.
template <typename Answer>
class NextAnswer {
public:
    void Set(Answer answer)
    {
        pending_.clear();
        Queue(std::move(answer));
    }
    void Queue(Answer answer)
    {
        pending_.push_back(std::move(answer));
        answered_.reset();
    }

    // No answer pending: the next showing shows the box.
    void Clear() { pending_.clear(); }

    // The pending answer, used up by this showing; nothing when the box is to show.
    std::optional<Answer> Take(const QString& caption, const QString& text)
    {
        if (pending_.empty()) return std::nullopt;
        answered_ = AnsweredShowing{caption, text};
        Answer answer = std::move(pending_.front());
        pending_.pop_front();
        return answer;
    }

    // What the last answered showing would have shown; nothing while the answer is unused.
    const std::optional<AnsweredShowing>& Answered() const { return answered_; }

private:
    std::deque<Answer> pending_;
    std::optional<AnsweredShowing> answered_;
};

} // namespace velmora
