#include "desktop/desktop_commands.h"

#include <memory>
#include <utility>

namespace plicora::host {

namespace {

// A Reply that copyable callbacks can carry until the answer is known.
using SharedReply = std::shared_ptr<Reply>;

SharedReply share(Reply reply) {
  return std::make_shared<Reply>(std::move(reply));
}

PathAnswer answerWithPath(Reply reply) {
  return [shared = share(std::move(reply))](std::optional<std::string> path) {
    std::move(*shared).resolve(path ? Json(*path) : Json(nullptr));
  };
}

void printFileCommand(PrintPlatform& printing, const Json& args, Reply reply) {
  std::string path = requireText(args, "print_file", "path");
  printFile(printing, path, [shared = share(std::move(reply))](std::optional<std::string> failure) {
    if (failure) {
      std::move(*shared).reject(*failure);
    } else {
      std::move(*shared).resolve(nullptr);
    }
  });
}

void messageDialogCommand(Dialogs& dialogs, const Json& args, Reply reply) {
  constexpr std::string_view command = "message_dialog";
  Question question{requireText(args, command, "message"), requireText(args, command, "title"),
                    requireText(args, command, "kind"), requireText(args, command, "okLabel"),
                    requireText(args, command, "cancelLabel")};
  dialogs.showQuestion(question, [shared = share(std::move(reply))](bool confirmed) {
    std::move(*shared).resolve(confirmed);
  });
}

void addDialogCommands(CommandTable& commands, Dialogs& dialogs) {
  commands.add("open_dialog", [&dialogs](const Json&, Reply reply) {
    dialogs.showOpenDialog(answerWithPath(std::move(reply)));
  });
  commands.add("save_dialog", [&dialogs](const Json& args, Reply reply) {
    std::string defaultName = requireText(args, "save_dialog", "defaultName");
    dialogs.showSaveDialog(defaultName, answerWithPath(std::move(reply)));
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
}

}  // namespace

void addDesktopCommands(CommandTable& commands, DesktopServices services) {
  commands.add("print_file", [&printing = services.printing](const Json& args, Reply reply) {
    printFileCommand(printing, args, std::move(reply));
  });
  addDialogCommands(commands, services.dialogs);
  addSessionCommands(commands, services.session);
}

}  // namespace plicora::host
