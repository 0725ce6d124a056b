/*
 * Looks up a command by name, runs its handler and sees that the invocation gets one answer. The
 * handler owns a movable Reply, while dispatch keeps a share of the state behind it, so either
 * side can complete the invocation and the first to do so wins. Argument readers throw on bad
 * input, and dispatch turns that exception into the failure text.
 */
#include "bridge/command_table.h"

#include <exception>
#include <utility>

namespace plicora::host {

namespace {

constexpr std::string_view kUnansweredText = "the command ended without an answer";

// Returns null both for a missing member and for arguments that are no object; a member holding
// JSON null is found and then fails the caller's type test.
const Json* findMember(const Json& args, std::string_view name) {
  if (!args.is_object()) {
    return nullptr;
  }
  const auto member = args.find(name);
  return member == args.end() ? nullptr : &*member;
}

}  // namespace

Reply::Reply(Completion completion) : state_(std::make_shared<State>()) {
  state_->completion = std::move(completion);
}

// The invocation held so far is failed if still unanswered, before its state is replaced.
Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    dropUnanswered();
    state_ = std::move(other.state_);
  }
  return *this;
}

Reply::~Reply() {
  dropUnanswered();
}

void Reply::resolve(Json value) && {
  // A moved-from Reply has no state, so calling it does nothing.
  if (state_) {
    complete(*state_, Outcome{true, std::move(value), {}});
  }
}

void Reply::reject(std::string message) && {
  if (state_) {
    complete(*state_, Outcome{false, nullptr, std::move(message)});
  }
}

void Reply::complete(State& state, Outcome outcome) {
  // The atomic exchange lets one caller through even when two threads complete at the same moment.
  if (!state.completed.exchange(true)) {
    state.completion(std::move(outcome));
  }
}

void Reply::dropUnanswered() noexcept {
  // A handler that throws destroys its Reply while unwinding; the command table then answers
  // with the exception's message instead.
  if (!state_ || (state_->guardedByDispatch && std::uncaught_exceptions() > 0)) {
    return;
  }
  // This runs in a destructor, where an escaping exception would end the program.
  try {
    complete(*state_, Outcome{false, nullptr, std::string(kUnansweredText)});
  } catch (...) {
    // The completion could not deliver the answer; there is nobody left to tell.
  }
}

void CommandTable::add(std::string name, CommandHandler handler) {
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

void CommandTable::dispatch(const std::string& name, const Json& args, Reply reply) const {
  const auto handler = handlers_.find(name);
  if (handler == handlers_.end()) {
    std::move(reply).reject("unknown command \"" + name + "\"");
    return;
  }
  // Kept separately because the handler takes the Reply by move and may have destroyed it by the
  // time a catch block needs to answer.
  const auto state = reply.state_;
  state->guardedByDispatch = true;
  try {
    handler->second(args, std::move(reply));
  } catch (const std::exception& error) {
    Reply::complete(*state, Outcome{false, nullptr, error.what()});
  } catch (...) {
    Reply::complete(*state, Outcome{false, nullptr, "command \"" + name + "\" failed"});
  }
  // A Reply that a callback or worker still holds is now on its own: dropping it gives the
  // unanswered text.
  state->guardedByDispatch = false;
}

ArgumentError::ArgumentError(std::string_view command, std::string_view name, std::string_view type)
    : std::runtime_error("invalid args for command \"" + std::string(command) + "\": \"" +
                         std::string(name) + "\" must be a " + std::string(type)) {}

std::string requireText(const Json& args, std::string_view command, std::string_view name) {
  const Json* member = findMember(args, name);
  if (member == nullptr || !member->is_string()) {
    throw ArgumentError(command, name, "string");
  }
  return member->get<std::string>();
}

std::int64_t requireInt(const Json& args, std::string_view command, std::string_view name) {
  const Json* member = findMember(args, name);
  if (member == nullptr || !member->is_number_integer()) {
    throw ArgumentError(command, name, "whole number");
  }
  // A value such as 9223372036854775808 is one above the signed maximum and would turn negative in
  // the conversion below.
  if (member->is_number_unsigned() && member->get<std::uint64_t>() > INT64_MAX) {
    throw ArgumentError(command, name, "whole number");
  }
  return member->get<std::int64_t>();
}

bool requireBool(const Json& args, std::string_view command, std::string_view name) {
  const Json* member = findMember(args, name);
  if (member == nullptr || !member->is_boolean()) {
    throw ArgumentError(command, name, "boolean");
  }
  return member->get<bool>();
}

}  // namespace plicora::host
