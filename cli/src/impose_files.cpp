#include "impose_files.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "layout_table.h"
#include "output_files.h"

namespace plicora::cli {
namespace {

// Standard input is read whole; a file is read as the engine needs it, and the output goes
// straight to its file as it is written. With nothing to do, the output is the input's copy.
void imposeFile(const Invocation& invocation, const std::string& input, const std::string& output) {
  if (input == "-") {
    SharedBytes source = readInput(input);
    writeOutput(output, *imposeWithParsedOptions(invocation.layout, source, invocation.options));
    return;
  }
  InputFile source(input);
  writeOutputFrom(output, [&](const OutputSink& sink) {
    if (!imposeFileWithParsedOptions(invocation.layout, source.descriptor(), sink,
                                     invocation.options)) {
      source.copyTo(sink);
    }
  });
}

struct Failure {
  std::string message;
  bool namesInput = false;  // the message begins with the input's name
};

// The failure of one job as its message; none when it succeeded. A source that is not a PDF, or
// is damaged, is named as the input was given ("-" as standard input).
std::optional<Failure> attempt(const std::function<void()>& job, const std::string& input = {}) {
  try {
    job();
  } catch (const UnreadablePdfError& error) {
    return Failure{error.messageFor(input == "-" ? "standard input" : input), true};
  } catch (const std::exception& error) {
    return Failure{error.what()};
  } catch (...) {
    return Failure{"an unexpected failure"};
  }
  return std::nullopt;
}

// Runs the jobs, one for each input, on up to `workers` threads; returns each job's failure, in
// job order.
std::vector<std::optional<Failure>> runInParallel(const std::vector<std::function<void()>>& jobs,
                                                  const std::vector<std::string>& inputs,
                                                  unsigned workers) {
  std::vector<std::optional<Failure>> failures(jobs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t job = next++; job < jobs.size(); job = next++) {
      failures[job] = attempt(jobs[job], inputs[job]);
    }
  };
  std::vector<std::jthread> threads;
  unsigned count = std::min<std::size_t>(workers, jobs.size());
  for (unsigned i = 0; i < count; ++i) {
    threads.emplace_back(work);
  }
  return failures;
}

// Each input's output file in the folder; two inputs with the same name would overwrite each
// other's output, so they are refused before anything is written.
std::vector<std::string> outputPaths(const Invocation& invocation) {
  std::vector<std::string> paths;
  std::map<std::string, std::string> writers;
  for (const std::string& input : invocation.inputs) {
    std::string path = (std::filesystem::path(*invocation.outputDir) /
                        outputFileName(input, invocation.layout, invocation.options))
                           .string();
    auto [existing, added] = writers.emplace(path, input);
    if (!added) {
      throw UsageError("\"" + existing->second + "\" and \"" + input +
                       "\" would both be written to \"" + path + "\"");
    }
    paths.push_back(path);
  }
  return paths;
}

int imposeIntoFolder(const Invocation& invocation, std::ostream& errors) {
  std::vector<std::string> outputs = outputPaths(invocation);
  std::error_code folderError;
  std::filesystem::create_directories(*invocation.outputDir, folderError);
  std::vector<std::function<void()>> jobs;
  for (std::size_t i = 0; i < invocation.inputs.size(); ++i) {
    jobs.push_back([&, i] { imposeFile(invocation, invocation.inputs[i], outputs[i]); });
  }
  int status = 0;
  std::vector<std::optional<Failure>> failures =
      runInParallel(jobs, invocation.inputs, invocation.jobs);
  for (std::size_t i = 0; i < failures.size(); ++i) {
    if (failures[i]) {
      errors << "plicora-impose: " << (failures[i]->namesInput ? "" : invocation.inputs[i] + ": ")
             << failures[i]->message << "\n";
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace

int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& errors) {
  for (const std::string& warning : invocation.warnings) {
    errors << "plicora-impose: " << warning << "\n";
  }
  std::optional<Failure> failure;
  switch (invocation.action) {
    case Invocation::Action::kHelp:
      out << (invocation.layout.empty() ? usageText() : layoutUsageText(invocation.layout));
      return 0;
    case Invocation::Action::kVersion:
      out << kVersionText;
      return 0;
    case Invocation::Action::kCount:
      failure = attempt([&] { out << countPages(readInput(invocation.inputs[0])) << "\n"; },
                        invocation.inputs[0]);
      break;
    case Invocation::Action::kDuplexTest:
      failure = attempt([&] {
        writeOutput(*invocation.output, *makeDuplexTestSheetWithParsedOptions(invocation.options));
      });
      break;
    case Invocation::Action::kImpose:
      if (invocation.outputDir) {
        return imposeIntoFolder(invocation, errors);
      }
      failure = attempt([&] { imposeFile(invocation, invocation.inputs[0], *invocation.output); },
                        invocation.inputs[0]);
      break;
  }
  if (failure) {
    errors << "plicora-impose: " << failure->message << "\n";
    return kExitFailed;
  }
  return 0;
}

}  // namespace plicora::cli
