/*
 * Receives script messages from the page, checks the caller, parses the message and dispatches the
 * command. The answer travels back through a Reply whose completion holds an AnswerChannel, so a
 * command may finish long after the signal handler has returned. Completions that arrive on
 * another thread are queued for the main loop. Refused callers and unreadable messages are
 * answered at once and never reach the command table.
 */
#include "bridge/script_bridge.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

#include "base/identity.h"
#include "base/main_thread.h"
#include "bridge/caller_check.h"
#include "bridge/command_message.h"

namespace plicora::host {

namespace {

// Passed to the signal handler as its data; the view and the command table are borrowed, not
// owned.
struct Bridge {
  WebKitWebView* view;
  std::string windowLabel;
  const CommandTable& commands;
};

// Keeps what answering needs alive until the command completes: the pending reply and the
// script context in which its value is made.
class AnswerChannel {
 public:
  // Takes its own references, since the command may answer after the signal's arguments have been
  // released.
  AnswerChannel(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  AnswerChannel(const AnswerChannel&) = delete;
  AnswerChannel& operator=(const AnswerChannel&) = delete;
  ~AnswerChannel() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }

  void answer(const Outcome& outcome) const {
    if (!outcome.succeeded) {
      webkit_script_message_reply_return_error_message(reply_, outcome.failure.c_str());
      return;
    }
    // Text that is not valid UTF-8 gets replacement characters; the strict handler would throw
    // here instead of answering.
    const std::string text = outcome.value.dump(-1, ' ', false, Json::error_handler_t::replace);
    g_autoptr(JSCValue) value = jsc_value_new_from_json(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

bool onMainThread() {
  // True only while the calling thread owns the default context, as the thread running the main
  // loop does.
  return g_main_context_is_owner(g_main_context_default());
}

Reply replyThrough(std::shared_ptr<AnswerChannel> channel) {
  return Reply([channel = std::move(channel)](Outcome outcome) {
    if (onMainThread()) {
      channel->answer(outcome);
      return;
    }
    runOnMainThread([channel, outcome = std::move(outcome)] { channel->answer(outcome); });
  });
}

// The message carries no trace of the frame that posted it; frames of other origins cannot load
// at all (the navigation policy refuses them, in subframes too), so the page's address decides.
bool callerIsAnswered(const Bridge& bridge) {
  // A view that has loaded nothing has no address, and is refused like a foreign page.
  const char* viewUri = webkit_web_view_get_uri(bridge.view);
  const bool fromMainWindow = bridge.windowLabel == kMainWindowLabel;
  return viewUri != nullptr && mayInvokeCommands(viewUri, fromMainWindow);
}

gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer data) {
  const auto& bridge = *static_cast<const Bridge*>(data);
  if (!callerIsAnswered(bridge)) {
    webkit_script_message_reply_return_error_message(reply, std::string(kCallerRefused).c_str());
    // TRUE tells WebKit that the message was handled and a reply is given, now or later.
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_json(message, 0);
  auto read = readCommandMessage(text ? text : "");
  if (const auto* failure = std::get_if<std::string>(&read)) {
    webkit_script_message_reply_return_error_message(reply, failure->c_str());
    return TRUE;
  }
  // Refers into `read`, which lives only until this function returns; a handler that answers later
  // must copy the arguments it needs.
  const auto& request = std::get<CommandMessage>(read);
  auto channel = std::make_shared<AnswerChannel>(reply, jsc_value_get_context(message));
  bridge.commands.dispatch(request.command, request.args, replyThrough(std::move(channel)));
  return TRUE;
}

}  // namespace

void connectScriptBridge(WebKitUserContentManager* manager, WebKitWebView* view,
                         std::string windowLabel, const CommandTable& commands) {
  // Owned by the signal connection, whose destroy callback below deletes it when the handler is
  // disconnected or the manager goes away.
  auto* bridge = new Bridge{view, std::move(windowLabel), commands};
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeName,
                                                                         nullptr);
  // The part after "::" must equal kBridgeName, or messages to the registered handler would not
  // arrive here.
  g_signal_connect_data(
      manager, "script-message-with-reply-received::plicora", G_CALLBACK(onScriptMessage), bridge,
      [](gpointer data, GClosure*) { delete static_cast<Bridge*>(data); }, GConnectFlags(0));
}

}  // namespace plicora::host
