/*
 * Registers handlers that turn the page's desktop commands into calls on the services in
 * DesktopServices, and turns what those services report back into the command's Reply. Arguments
 * are read before the Reply is moved away, so a missing one throws out of the handler and the
 * command table answers with that message. Session commands answer around a direct service call,
 * while dialog and print commands park the Reply inside a callback and answer when that callback
 * runs.
 */
#include "desktop/desktop_commands.h"

#include <glib.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "documents/print_folder.h"

namespace plicora::host {

namespace {

// A Reply that copyable callbacks can carry until the answer is known.
using SharedReply = std::shared_ptr<Reply>;

// std::function needs a copyable callable and Reply is move-only, so the copies share one Reply
// through the pointer. If the last copy goes without being run, the Reply is destroyed unanswered
// and the invocation fails instead of hanging.
SharedReply share(Reply reply) {
  return std::make_shared<Reply>(std::move(reply));
}

PathAnswer answerWithPath(Reply reply) {
  return [shared = share(std::move(reply))](std::optional<std::string> path) {
    // Cancelling is a success with JSON null, not a failure.
    std::move(*shared).resolve(path ? Json(*path) : Json(nullptr));
  };
}

// The chosen path is also recorded: export_output may then write there.
PathAnswer answerWithRecordedPath(Reply reply, ChosenPaths& chosenPaths) {
  return
      [&chosenPaths, answer = answerWithPath(std::move(reply))](std::optional<std::string> path) {
        // Recording comes first, so the path is already known when the page hears of it, and
        // because the move below empties `path`. A cancelled dialog records nothing.
        if (path) {
          chosenPaths.add(*path);
        }
        answer(std::move(path));
      };
}

// The page words its status after the way the file went.
const char* routeName(PrintRoute route) {
  return route == PrintRoute::pdfApplication ? "pdf_application" : "print_dialog";
}

void printFileCommand(PrintPlatform& printing, const Json& args, Reply reply) {
  std::string path = requireText(args, "print_file", "path");
  if (!isInPrintFolder(path, g_get_tmp_dir())) {
    throw std::runtime_error(std::string(kPathNotChosen));
  }
  // A failure outranks the route: {pdfApplication, kNoPrintApplication} rejects with that text,
  // while a cancelled dialog, which carries no failure, resolves to "print_dialog".
  printFile(printing, path, [shared = share(std::move(reply))](const PrintEnd& end) {
    if (end.failure) {
      std::move(*shared).reject(*end.failure);
    } else {
      std::move(*shared).resolve(routeName(end.route));
    }
  });
}

void messageDialogCommand(Dialogs& dialogs, const Json& args, Reply reply) {
  constexpr std::string_view command = "message_dialog";
  // Braces evaluate left to right, so with several arguments missing the error names the first in
  // this order.
  Question question{requireText(args, command, "message"), requireText(args, command, "title"),
                    requireText(args, command, "kind"), requireText(args, command, "okLabel"),
                    requireText(args, command, "cancelLabel")};
  dialogs.showQuestion(question, [shared = share(std::move(reply))](bool confirmed) {
    std::move(*shared).resolve(confirmed);
  });
}

void addDialogCommands(CommandTable& commands, Dialogs& dialogs, ChosenPaths& chosenPaths) {
  commands.add("open_dialog", [&dialogs](const Json&, Reply reply) {
    dialogs.showOpenDialog(answerWithPath(std::move(reply)));
  });
  commands.add("save_dialog", [&dialogs, &chosenPaths](const Json& args, Reply reply) {
    std::string defaultName = requireText(args, "save_dialog", "defaultName");
    dialogs.showSaveDialog(defaultName, answerWithRecordedPath(std::move(reply), chosenPaths));
  });
  commands.add("message_dialog", [&dialogs](const Json& args, Reply reply) {
    messageDialogCommand(dialogs, args, std::move(reply));
  });
}

void addSessionCommands(CommandTable& commands, SessionServices& session) {
  commands.add("add_recent_document", [&session](const Json& args, Reply reply) {
    session.addRecentDocument(requireText(args, "add_recent_document", "path"));
    std::move(reply).resolve(nullptr);
  });
  commands.add("set_progress", [&session](const Json& args, Reply reply) {
    session.setProgress(requireText(args, "set_progress", "state"));
    std::move(reply).resolve(nullptr);
  });
  commands.add("notification_permission",
               [](const Json&, Reply reply) { std::move(reply).resolve("granted"); });
  commands.add("notify", [&session](const Json& args, Reply reply) {
    std::string title = requireText(args, "notify", "title");
    std::string body = requireText(args, "notify", "body");
    session.notify(title, body);
    std::move(reply).resolve(nullptr);
  });
  commands.add("open_url", [&session](const Json& args, Reply reply) {
    session.openUrl(requireText(args, "open_url", "url"));
    std::move(reply).resolve(nullptr);
  });
  // Answered first: the page hears back before the program ends.
  commands.add("quit", [&session](const Json&, Reply reply) {
    std::move(reply).resolve(nullptr);
    session.quit();
  });
}

}  // namespace

void addDesktopCommands(CommandTable& commands, DesktopServices services) {
  // `services` is a local copy that ends with this function. The capture binds to the
  // PrintPlatform it refers to, so the handler stays valid; capturing `services` by reference
  // would dangle.
  commands.add("print_file", [&printing = services.printing](const Json& args, Reply reply) {
    printFileCommand(printing, args, std::move(reply));
  });
  addDialogCommands(commands, services.dialogs, services.chosenPaths);
  addSessionCommands(commands, services.session);
}

}  // namespace plicora::host
