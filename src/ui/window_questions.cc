/*
 * Runs work on a thread of its own while a local event loop keeps the calling thread answering the
 * line's queued questions.
 */
#include "ui/window_questions.h"

#include <QEventLoop>
#include <thread>

namespace bm {

QString RunAside(QuestionLine& line, const std::function<QString()>& work) {
  QEventLoop loop;
  QString result;
  std::thread thread([&] {
    result = work();
    // Queued so the quit reaches the loop on its own thread, after exec has begun.
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  line.Close();
  thread.join();
  return result;
}

}  // namespace bm
