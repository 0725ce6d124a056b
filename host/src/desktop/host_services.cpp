/*
 * Registers the commands the page can call and connects them to the desktop and document
 * functions. A command with arguments reads them through requireText; it then resolves its Reply
 * at once or, for printing and dialogs, moves it into a shared pointer so that a callback can
 * answer later. The document store and the print platform are created once and shared by all
 * calls; the output source reads from the same store that the document commands use.
 */
#include "desktop/host_services.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "app/identity.h"
#include "desktop/desktop_print_platform.h"
#include "desktop/dialogs.h"
#include "desktop/launcher_progress.h"
#include "desktop/printing.h"
#include "desktop/recent_documents.h"
#include "desktop/url_opening.h"
#include "documents/document_commands.h"
#include "shell/page_scheme.h"

namespace plicora::host {

namespace {

// A Reply that copyable callbacks can carry until the answer is known.
using SharedReply = std::shared_ptr<Reply>;

// Copies of a callback share this one Reply, and answering moves from it, so it must be treated as
// spent after the first answer.
SharedReply share(Reply reply) {
  return std::make_shared<Reply>(std::move(reply));
}

// A cancelled dialog resolves to null and a chosen file to its path, so the page sees a cancel as
// an answer and not as a rejection.
PathAnswer answerWithPath(Reply reply) {
  return [shared = share(std::move(reply))](std::optional<std::string> path) {
    std::move(*shared).resolve(path ? Json(*path) : Json(nullptr));
  };
}

void printFileCommand(PrintPlatform& printing, const Json& args, Reply reply) {
  std::string path = requireText(args, "print_file", "path");
  // No failure also covers a cancelled dialog and a file opened in the default application, so a
  // resolved reply does not prove that anything was printed.
  printFile(printing, path, [shared = share(std::move(reply))](std::optional<std::string> failure) {
    if (failure) {
      std::move(*shared).reject(*failure);
    } else {
      std::move(*shared).resolve(nullptr);
    }
  });
}

// Background work: a notification that cannot be shown is dropped without a word.
void notifyCommand(const Json& args, Reply reply) {
  std::string title = requireText(args, "notify", "title");
  std::string body = requireText(args, "notify", "body");
  GApplication* application = g_application_get_default();
  if (application != nullptr && g_application_get_is_registered(application)) {
    g_autoptr(GNotification) notification = g_notification_new(title.c_str());
    g_notification_set_body(notification, body.c_str());
    g_application_send_notification(application, nullptr, notification);
  }
  // Resolved whether or not the notification was sent.
  std::move(reply).resolve(nullptr);
}

void messageDialogCommand(const Json& args, Reply reply) {
  constexpr std::string_view command = "message_dialog";
  // The values fill Question in the order its fields are declared. All five are strings, so a
  // swapped pair would still compile.
  Question question{requireText(args, command, "message"), requireText(args, command, "title"),
                    requireText(args, command, "kind"), requireText(args, command, "okLabel"),
                    requireText(args, command, "cancelLabel")};
  showQuestion(question, [shared = share(std::move(reply))](bool confirmed) {
    std::move(*shared).resolve(confirmed);
  });
}

void addDesktopCommands(CommandTable& commands, PrintPlatform& printing) {
  // The lambda holds only a reference: the platform must outlive the command table.
  commands.add("print_file", [&printing](const Json& args, Reply reply) {
    printFileCommand(printing, args, std::move(reply));
  });
  commands.add("add_recent_document", [](const Json& args, Reply reply) {
    addRecentDocument(gtk_recent_manager_get_default(),
                      requireText(args, "add_recent_document", "path"));
    std::move(reply).resolve(nullptr);
  });
  commands.add("set_progress", [](const Json& args, Reply reply) {
    setLauncherProgress(requireText(args, "set_progress", "state"));
    std::move(reply).resolve(nullptr);
  });
  // Answers without asking the desktop; notify itself checks whether it can send.
  commands.add("notification_permission",
               [](const Json&, Reply reply) { std::move(reply).resolve("granted"); });
  commands.add("notify", notifyCommand);
  commands.add("open_dialog",
               [](const Json&, Reply reply) { showOpenDialog(answerWithPath(std::move(reply))); });
  commands.add("save_dialog", [](const Json& args, Reply reply) {
    std::string defaultName = requireText(args, "save_dialog", "defaultName");
    showSaveDialog(defaultName, answerWithPath(std::move(reply)));
  });
  commands.add("message_dialog", messageDialogCommand);
  commands.add("app_version", [](const Json&, Reply reply) { std::move(reply).resolve(kVersion); });
  commands.add("open_url", [](const Json& args, Reply reply) {
    // openUrl throws for an address it refuses or cannot open; the exception then leaves the
    // lambda before the reply is resolved.
    openUrl(requireText(args, "open_url", "url"));
    std::move(reply).resolve(nullptr);
  });
}

}  // namespace

void addHostServices(CommandTable& commands) {
  // Never destroyed: worker threads may still use them while the program exits.
  static DocumentStore& documents = *new DocumentStore;
  static DesktopPrintPlatform& printing = *new DesktopPrintPlatform;
  addDocumentCommands(commands, documents);
  addDesktopCommands(commands, printing);
  // The store is static, so the lambda needs no capture. A handle the store does not find yields
  // null bytes.
  setOutputSource([](std::int64_t handle) -> SharedBytes {
    auto output = documents.find(handle);
    return output ? output->bytes : nullptr;
  });
}

}  // namespace plicora::host
