// The host's commands as the page invokes them: a name, a JSON object of named arguments, and
// exactly one answer (a JSON value, or a failure text the user may read).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plicora::host {

using Json = nlohmann::json;

// How an invocation ended: a value, or a failure text.
struct Outcome {
  bool succeeded = false;
  Json value;
  std::string failure;
};

// The answer to one invocation. It completes exactly once: a second completion is ignored, and
// a Reply dropped without completing fails the invocation with a clear text. A Reply may travel
// to a worker thread; the bridge hands its completion back to the main thread.
class Reply {
 public:
  using Completion = std::function<void(Outcome)>;

  explicit Reply(Completion completion);
  Reply(Reply&&) noexcept = default;
  Reply& operator=(Reply&&) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void resolve(Json value) &&;
  void reject(std::string message) &&;

 private:
  friend class CommandTable;
  struct State {
    Completion completion;
    std::atomic<bool> completed = false;
    // True while the command table runs the handler: a failure thrown by the handler then
    // becomes the answer, instead of the text for a dropped Reply.
    std::atomic<bool> guardedByDispatch = false;
  };
  static void complete(State& state, Outcome outcome);
  void dropUnanswered() noexcept;

  std::shared_ptr<State> state_;
};

using CommandHandler = std::function<void(const Json& args, Reply reply)>;

// The commands the host answers, by exact name (whole text, letter case counts).
class CommandTable {
 public:
  void add(std::string name, CommandHandler handler);
  // Runs the named command. An unknown name fails with `unknown command "<name>"`; an exception
  // thrown by the handler fails the invocation with the exception's message.
  void dispatch(const std::string& name, const Json& args, Reply reply) const;

 private:
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

// A missing or wrongly typed command argument.
class ArgumentError : public std::runtime_error {
 public:
  // The message reads: invalid args for command "<command>": "<name>" must be a <type>
  ArgumentError(std::string_view command, std::string_view name, std::string_view type);
};

// Argument readers: each returns the named member of `args`, or throws ArgumentError naming the
// command, the argument and the type it must have.
std::string requireText(const Json& args, std::string_view command, std::string_view name);
std::int64_t requireInt(const Json& args, std::string_view command, std::string_view name);
bool requireBool(const Json& args, std::string_view command, std::string_view name);

}  // namespace plicora::host
