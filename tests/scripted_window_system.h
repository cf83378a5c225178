// A WindowSystem for tests: answers from queues the test fills, and records
// every request, so a test says "answer Yes, then cancel the Save dialog"
// and checks what was asked. An unexpected request fails the test and is
// answered as cancelled.
#ifndef BRINDLEMARK_TESTS_SCRIPTED_WINDOW_SYSTEM_H_
#define BRINDLEMARK_TESTS_SCRIPTED_WINDOW_SYSTEM_H_

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "window_services/window_system.h"

namespace bm::testing {

// Each kind of request has its own queue of answers, used front first, and the public vectors
// record every request in call order, including those that found no answer.
class ScriptedWindowSystem : public WindowSystem {
 public:
  // Tells apart the two file dialogs, which share one answer queue through NextFileAnswer.
  enum class FileDialogKind { kOpen, kSave };
  struct FileDialogCall {
    FileDialogKind kind;
    FileDialogRequest request;
  };

  // Answers, used in order.
  void AnswerMessage(MessageButton button) { message_answers_.push_back(button); }
  // Open and save dialogs take from this one queue, so answers are used in the order the dialogs
  // appear, whatever their kind; nullopt plays a cancelled dialog.
  void AnswerFileDialog(std::optional<QString> path) { file_answers_.push_back(std::move(path)); }
  void AnswerFolder(std::optional<QString> folder) { folder_answers_.push_back(std::move(folder)); }
  void AnswerColor(std::optional<std::int32_t> color) { color_answers_.push_back(color); }
  void AnswerTemplateName(QString name) { name_answers_.push_back(std::move(name)); }
  void AnswerDestination(std::optional<DestinationAnswer> answer) {
    destination_answers_.push_back(std::move(answer));
  }
  /// A password question's answer, or `while_asked` run as the question
  /// stands (it may close the window) and its result the answer.
  void AnswerPassword(std::optional<QString> password) {
    // The answer is captured by value, so it outlives the caller's argument; each password
    // question uses one entry.
    password_answers_.push_back([password] { return password; });
  }
  // Runs only when its question is asked, after the question is recorded in passwordQuestions.
  void AnswerPassword(std::function<std::optional<QString>()> while_asked) {
    password_answers_.push_back(std::move(while_asked));
  }
  // While non-empty, every later OpenFolder call fails with it; an empty error makes the calls
  // succeed again.
  void FailOpenFolder(QString error) { open_folder_error_ = std::move(error); }
  // Shared by OpenPage and OpenAddress: both fail with this error while it is non-empty.
  void FailOpenPage(QString error) { open_page_error_ = std::move(error); }

  // What was asked, in order.
  std::vector<MessageRequest> messages;
  std::vector<FileDialogCall> fileDialogs;
  QStringList folderTitles;
  QStringList folderStarts;
  std::vector<std::int32_t> colorStarts;
  int templateNameQuestions = 0;
  std::vector<DestinationRequest> destinationRequests;
  struct PasswordQuestion {
    QString title;
    QString text;
  };
  std::vector<PasswordQuestion> passwordQuestions;
  QStringList openedFolders;
  QStringList openedPages;
  QStringList openedAddresses;

  /// True when every queued answer was used.
  bool AllAnswered() const {
    // The open errors are not answers and are not checked; a request that found no answer has
    // already failed the test through ADD_FAILURE.
    return message_answers_.empty() && file_answers_.empty() && folder_answers_.empty() &&
           color_answers_.empty() && name_answers_.empty() && destination_answers_.empty() &&
           password_answers_.empty();
  }

  MessageButton ShowMessage(QWidget*, const MessageRequest& request) override {
    messages.push_back(request);
    if (message_answers_.empty()) {
      ADD_FAILURE() << "unexpected message box: " << request.title.toStdString() << ": "
                    << request.text.toStdString();
      // With no answer queued, a box offering only Ok gets Ok and any other set of buttons gets
      // Cancel, so the code under test sees a dismissal.
      return request.buttons == MessageButtons::kOk ? MessageButton::kOk : MessageButton::kCancel;
    }
    const MessageButton answer = message_answers_.front();
    message_answers_.pop_front();
    return answer;
  }
  std::optional<QString> OpenFileDialog(QWidget*, const FileDialogRequest& request) override {
    fileDialogs.push_back({FileDialogKind::kOpen, request});
    return NextFileAnswer(request);
  }
  std::optional<QString> SaveFileDialog(QWidget*, const FileDialogRequest& request) override {
    fileDialogs.push_back({FileDialogKind::kSave, request});
    return NextFileAnswer(request);
  }
  std::optional<QString> BrowseForFolder(QWidget*, const QString& title,
                                         const QString& start) override {
    folderTitles.push_back(title);
    folderStarts.push_back(start);
    if (folder_answers_.empty()) {
      ADD_FAILURE() << "unexpected folder dialog: " << title.toStdString();
      return std::nullopt;
    }
    // A queued nullopt plays a cancelled folder dialog.
    std::optional<QString> answer = folder_answers_.front();
    folder_answers_.pop_front();
    return answer;
  }
  std::optional<std::int32_t> PickColor(QWidget*, std::int32_t current) override {
    colorStarts.push_back(current);
    if (color_answers_.empty()) {
      ADD_FAILURE() << "unexpected colour picker";
      return std::nullopt;
    }
    const std::optional<std::int32_t> answer = color_answers_.front();
    color_answers_.pop_front();
    return answer;
  }
  QString AskTemplateName(QWidget*) override {
    ++templateNameQuestions;
    // The request is counted first, so a question without an answer still shows in
    // templateNameQuestions.
    if (name_answers_.empty()) {
      ADD_FAILURE() << "unexpected template name dialog";
      // An empty name is the unscripted answer.
      return {};
    }
    QString answer = name_answers_.front();
    name_answers_.pop_front();
    return answer;
  }
  std::optional<DestinationAnswer> AskPublishDestination(
      QWidget*, const DestinationRequest& request) override {
    destinationRequests.push_back(request);
    if (destination_answers_.empty()) {
      ADD_FAILURE() << "unexpected destination dialog";
      return std::nullopt;
    }
    std::optional<DestinationAnswer> answer = destination_answers_.front();
    destination_answers_.pop_front();
    return answer;
  }
  std::optional<QString> AskPassword(QWidget*, const QString& title, const QString& text) override {
    passwordQuestions.push_back({title, text});
    if (password_answers_.empty()) {
      ADD_FAILURE() << "unexpected password question: " << text.toStdString();
      return std::nullopt;
    }
    // Taken off the queue before it runs, so a callback that closes the window and causes another
    // password question meets the next answer, not itself.
    const std::function<std::optional<QString>()> answer = std::move(password_answers_.front());
    password_answers_.pop_front();
    // The callback's result is returned as it is, so a callback may itself play a cancelled
    // question with nullopt.
    return answer();
  }
  bool OpenFolder(const QString& folder, QString* error) override {
    openedFolders.push_back(folder);
    if (open_folder_error_.isEmpty()) return true;
    // The folder is recorded even when the call fails, and the error is written only when the
    // caller passed somewhere to put it.
    if (error) *error = open_folder_error_;
    return false;
  }
  bool OpenAddress(const QString& address, QString* error) override {
    openedAddresses.push_back(address);
    // Addresses are recorded apart from pages, yet both fail on the same open_page_error_.
    if (open_page_error_.isEmpty()) return true;
    if (error) *error = open_page_error_;
    return false;
  }
  bool OpenPage(const QString& file, QString* error) override {
    openedPages.push_back(file);
    if (open_page_error_.isEmpty()) return true;
    if (error) *error = open_page_error_;
    return false;
  }

 private:
  // The dialog's kind is already recorded by the caller; only the title goes into the failure
  // message.
  std::optional<QString> NextFileAnswer(const FileDialogRequest& request) {
    if (file_answers_.empty()) {
      ADD_FAILURE() << "unexpected file dialog: " << request.title.toStdString();
      return std::nullopt;
    }
    std::optional<QString> answer = file_answers_.front();
    file_answers_.pop_front();
    return answer;
  }

  std::deque<MessageButton> message_answers_;
  std::deque<std::optional<QString>> file_answers_;
  std::deque<std::optional<QString>> folder_answers_;
  std::deque<std::optional<std::int32_t>> color_answers_;
  std::deque<QString> name_answers_;
  std::deque<std::optional<DestinationAnswer>> destination_answers_;
  // Callbacks rather than plain answers, so an answer can run code while its question stands.
  std::deque<std::function<std::optional<QString>()>> password_answers_;
  // Empty means OpenFolder succeeds.
  QString open_folder_error_;
  QString open_page_error_;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_SCRIPTED_WINDOW_SYSTEM_H_
