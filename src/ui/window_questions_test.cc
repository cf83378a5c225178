// Questions put by a worker thread to the window's thread: answered there,
// and never a wait the window's thread cannot end, whether it closes the
// line before the question is asked, while it is asked, or goes away.
#include "ui/window_questions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/wait_until.h"

namespace bm {
namespace {

using namespace std::chrono_literals;

// Handles the window thread's events until `done` or ten seconds.
bool HandleEventsUntil(const std::atomic<bool>& done) {
  return testing::WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return done.load();
      },
      10s, 1ms);
}

TEST(QuestionLineTest, AQuestionIsAskedOnTheWindowsThreadAndItsAnswerReachesTheWorker) {
  QObject window;
  QuestionLine line(&window);
  std::atomic<bool> done = false;
  std::optional<std::optional<std::string>> answer;
  QThread* asked_on = nullptr;
  std::thread worker([&] {
    answer = line.Ask<std::optional<std::string>>([&] {
      asked_on = QThread::currentThread();
      return std::optional<std::string>("secret");
    });
    done = true;
  });
  EXPECT_TRUE(HandleEventsUntil(done));
  worker.join();
  EXPECT_EQ(asked_on, window.thread());
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "secret");
}

// However the window's thread stops waiting, the worker ends, the question
// unanswered, and nothing is asked after it.
TEST(QuestionLineTest, ClosingTheLineEndsTheWaitWhereverTheQuestionIs) {
  enum class When { kBeforeAsked, kWhileQueued, kWhileAsked, kWindowGone };
  for (When when : {When::kBeforeAsked, When::kWhileQueued, When::kWhileAsked, When::kWindowGone}) {
    SCOPED_TRACE(static_cast<int>(when));
    auto window = std::make_unique<QObject>();
    QuestionLine line(window.get());
    if (when == When::kBeforeAsked) line.Close();
    std::atomic<int> asked = 0;
    std::atomic<bool> posted = false, done = false;
    std::optional<int> answer = 0;
    std::thread worker([&] {
      posted = true;
      answer = line.Ask<int>([&] {
        ++asked;
        if (when == When::kWhileAsked) line.Close();  // the window closes meanwhile
        return 7;
      });
      done = true;
    });
    // The worker has posted its question (or is about to); the window's
    // thread has not handled it.
    ASSERT_TRUE(testing::WaitUntil([&] { return posted.load(); }, 10s, 1ms));
    std::this_thread::sleep_for(20ms);
    if (when == When::kWhileQueued) line.Close();
    if (when == When::kWindowGone) {
      window.reset();  // its queued question goes with it
      line.Close();
    }
    EXPECT_TRUE(HandleEventsUntil(done));
    worker.join();
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(asked, when == When::kWhileAsked ? 1 : 0);
    // The line stays closed: a later question is answered at once.
    EXPECT_EQ(line.Ask<int>([] { return 1; }), std::nullopt);
  }
}

TEST(QuestionLineTest, WorkRunAsideHasItsQuestionsAnsweredMeanwhile) {
  QObject window;
  QuestionLine line(&window);
  const QString result = RunAside(line, [&] {
    const std::optional<bool> trusted = line.Ask<bool>([] { return true; });
    return QString(trusted && *trusted ? "trusted" : "not trusted");
  });
  EXPECT_EQ(result, "trusted");
}

}  // namespace
}  // namespace bm
