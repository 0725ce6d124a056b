// Shared by the host service tests: small PDFs made in the test, and commands run to their answer.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_table.h"
#include "plicora/engine.h"

namespace plicora::host::testing {

// A valid PDF of `pages` empty 200 x 100 pages, written out by hand with exact offsets.
inline std::string smallPdf(int pages) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
  }
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
  }
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline SharedBytes bytesOf(const std::string& text) {
  return shareBytes(Bytes(text.begin(), text.end()));
}

// The message of the exception the call throws, as the engine words it.
template <typename Call>
std::string failureOf(Call call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no failure";
}

// Runs the default main loop until `done` is true. After a minute it gives up and fails the
// test at the caller's line, naming what it waited for; it returns whether `done` came true.
template <typename Done>
bool runMainLoopUntil(Done done, std::string_view awaited = "the awaited condition",
                      std::source_location caller = std::source_location::current()) {
  constexpr gint64 kPatience = 60 * G_USEC_PER_SEC;
  const gint64 giveUpAt = g_get_monotonic_time() + kPatience;
  while (!done()) {
    if (g_get_monotonic_time() >= giveUpAt) {
      ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line()))
          << "the main loop ran for " << kPatience / G_USEC_PER_SEC << " s without " << awaited;
      return false;
    }
    if (!g_main_context_iteration(nullptr, FALSE)) {
      g_usleep(1000);
    }
  }
  return true;
}

// Invokes the command and runs the main loop until it has answered. The answer is kept in state
// of its own, so that one that comes after the test has given up on it writes nowhere harmful.
inline Outcome invoke(const CommandTable& commands, const std::string& name, const Json& args,
                      std::source_location caller = std::source_location::current()) {
  struct Answer {
    Outcome outcome;
    std::atomic<bool> arrived = false;
  };
  auto answer = std::make_shared<Answer>();
  commands.dispatch(name, args, Reply([answer](Outcome result) {
                      answer->outcome = std::move(result);
                      answer->arrived = true;
                    }));
  if (!runMainLoopUntil([&] { return answer->arrived.load(); }, "an answer to " + name, caller)) {
    return {false, nullptr, "no answer to " + name};
  }
  return answer->outcome;
}

// A command that must answer exactly this value.
struct ExpectedAnswer {
  const char* command;
  Json args;
  Json value;
};

inline void expectAnswers(const CommandTable& commands, std::initializer_list<ExpectedAnswer> cases,
                          std::source_location caller = std::source_location::current()) {
  for (const ExpectedAnswer& c : cases) {
    const ::testing::ScopedTrace row(caller.file_name(), static_cast<int>(caller.line()),
                                     std::string(c.command) + " " + c.args.dump());
    Outcome outcome = invoke(commands, c.command, c.args, caller);
    EXPECT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, c.value);
  }
}

// A command that must fail with exactly this text.
struct ExpectedFailure {
  const char* command;
  Json args;
  const char* failure;
};

inline void expectFailures(const CommandTable& commands,
                           std::initializer_list<ExpectedFailure> cases,
                           std::source_location caller = std::source_location::current()) {
  for (const ExpectedFailure& c : cases) {
    const ::testing::ScopedTrace row(caller.file_name(), static_cast<int>(caller.line()),
                                     std::string(c.command) + " " + c.args.dump());
    Outcome outcome = invoke(commands, c.command, c.args, caller);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.failure, c.failure);
  }
}

}  // namespace plicora::host::testing
