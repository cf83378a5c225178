// Questions that work on a thread of its own (a publish, a connection test)
// puts to the user: each is asked on the window's thread, through a queued
// call, while the worker waits for its answer. Closing the line wakes the
// worker at once with no answer, so the window's thread may cancel the work
// and join its thread while a question is pending, or before it was asked,
// and never waits on itself.
#ifndef BRINDLEMARK_UI_WINDOW_QUESTIONS_H_
#define BRINDLEMARK_UI_WINDOW_QUESTIONS_H_

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "workspace/keyring.h"

namespace bm {

/// Overwrites what an answer holds that must not stay in memory.
template <class Answer>
void WipeAnswer(Answer&) {}
inline void WipeAnswer(std::optional<std::string>& answer) {
  if (answer) WipePassword(*answer);
}

class QuestionLine {
 public:
  /// Questions are asked on `window`'s thread; the window must outlive
  /// every worker that asks (a window closes the line and joins them as it
  /// goes). A question still queued when the window goes is dropped.
  explicit QuestionLine(QObject* window) : window_(window) {}
  /// Closes the line.
  ~QuestionLine() { Close(); }
  QuestionLine(const QuestionLine&) = delete;
  QuestionLine& operator=(const QuestionLine&) = delete;

  /// On a worker's thread: runs `question` on the window's thread and
  /// waits for its answer; nothing when the line is closed before it is
  /// answered (then nothing is asked, or what was asked is dropped).
  template <class Answer>
  std::optional<Answer> Ask(std::function<Answer()> question);

  /// From any thread: wakes every question waiting, and answers every
  /// question after it with nothing.
  void Close() {
    std::lock_guard lock(line_->mutex);
    line_->closed = true;
    line_->changed.notify_all();
  }

 private:
  struct Line {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
  };

  QObject* const window_;
  const std::shared_ptr<Line> line_ = std::make_shared<Line>();
};

/// Runs `work` on a thread of its own while the window's thread goes on
/// handling its events, the questions `line` brings among them: its result
/// once it is done. Should this wait end early (the program quitting),
/// `line` is closed so that the work ends without its answers.
QString RunAside(QuestionLine& line, const std::function<QString()>& work);

template <class Answer>
std::optional<Answer> QuestionLine::Ask(std::function<Answer()> question) {
  const std::shared_ptr<Line> line = line_;
  // Shared with the call on the window's thread, which may outlive this wait.
  const auto answer = std::make_shared<std::optional<Answer>>();
  {
    std::lock_guard lock(line->mutex);
    if (line->closed) return std::nullopt;
  }
  QMetaObject::invokeMethod(
      window_,
      [line, answer, question = std::move(question)] {
        {
          std::lock_guard lock(line->mutex);
          if (line->closed) return;
        }
        Answer given = question();
        std::lock_guard lock(line->mutex);
        if (line->closed) {
          WipeAnswer(given);
          return;
        }
        *answer = std::move(given);
        line->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(line->mutex);
  line->changed.wait(lock, [&] { return line->closed || answer->has_value(); });
  if (!answer->has_value()) return std::nullopt;
  std::optional<Answer> taken = **answer;
  WipeAnswer(**answer);
  return taken;
}

}  // namespace bm

#endif  // BRINDLEMARK_UI_WINDOW_QUESTIONS_H_
