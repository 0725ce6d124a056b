// How much memory the local server of `plicora --serve` takes when many large PDFs arrive at
// once: CLIENTS clients (default 10) each upload a PDF of MIB MiB (default 256, the largest body
// the server reads) to POST /api/count at the same time.
//
//   plicora-bench-serve [CLIENTS] [MIB]
//
// The server runs in a child process of its own, made before anything else: the real local
// server on a worker pool of the cores, so that its resident memory is its own. The clients
// share one copy of the upload. While they run, the child's resident memory and thread count are
// sampled every 20 ms; its peak resident memory (VmHWM) is read once all are answered.
#include <arpa/inet.h>
#include <glib-unix.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "serve/local_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Serves until SIGTERM; the port goes to the parent through `portPipe`.
[[noreturn]] void serve(int portPipe) {
  plicora::host::WorkerPool workers;
  plicora::host::LocalServer server(0, workers);
  const int port = server.port();
  if (write(portPipe, &port, sizeof port) != sizeof port) {
    std::_Exit(1);
  }
  close(portPipe);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(
      SIGTERM,
      [](gpointer running) {
        g_main_loop_quit(static_cast<GMainLoop*>(running));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  std::_Exit(0);
}

// A valid one-page PDF whose page content is `padding` bytes of comment lines; without
// `padded`, those bytes are left out (the rest of the file is measured so).
std::string onePagePdf(std::size_t padding, bool padded) {
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (const std::string object :
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>"}) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + object + "\nendobj\n";
  }
  offsets.push_back(pdf.size());
  pdf += "4 0 obj\n<< /Length " + std::to_string(padding) + " >>\nstream\n";
  if (padded) {
    for (std::size_t filled = 0; filled < padding; filled += 64) {
      pdf.append(std::min<std::size_t>(64, padding - filled) - 1, '%').push_back('\n');
    }
  }
  pdf += "\nendstream\nendobj\n";
  const std::size_t xref = pdf.size() + (padded ? 0 : padding);
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
}

// A one-page PDF of exactly `size` bytes. The lengths written in the file change its size by a
// digit or two; a few rounds settle them.
std::string pdfOfSize(std::size_t size) {
  std::size_t padding = 0;
  while (padding + onePagePdf(padding, false).size() != size) {
    padding = size - onePagePdf(padding, false).size();
  }
  return onePagePdf(padding, true);
}

// Uploads `pdf` to /api/count and reads the whole answer; returns the answer's status line.
std::string upload(int port, const std::string& pdf) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string received;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string head = "POST /api/count HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                             "\r\nConnection: close\r\nContent-Type: application/pdf\r\n" +
                             "Content-Length: " + std::to_string(pdf.size()) + "\r\n\r\n";
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    for (std::size_t sent = 0; sent < pdf.size();) {
      const ssize_t count = send(fd, pdf.data() + sent, pdf.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) {
        break;
      }
      sent += static_cast<std::size_t>(count);
    }
    char chunk[4096];
    for (ssize_t count; (count = recv(fd, chunk, sizeof chunk, 0)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(count));
    }
  }
  close(fd);
  const std::size_t lineEnd = received.find("\r\n");
  const std::size_t bodyStart = received.find("\r\n\r\n");
  return received.substr(0, lineEnd) +
         (bodyStart == std::string::npos ? "" : " " + received.substr(bodyStart + 4));
}

// A field of /proc/PID/status in kB (or plain count).
long statusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name + ":")) {
      return std::stol(line.substr(name.size() + 1));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::atoi(argv[1]) : 10;
  const std::size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 256;
  int portPipe[2];
  if (pipe(portPipe) != 0) {
    return 1;
  }
  const pid_t server = fork();
  if (server == 0) {
    close(portPipe[0]);
    serve(portPipe[1]);
  }
  close(portPipe[1]);
  int port = 0;
  if (read(portPipe[0], &port, sizeof port) != sizeof port) {
    std::fprintf(stderr, "plicora-bench-serve: the server did not start\n");
    return 1;
  }
  const std::string pdf = pdfOfSize(mib << 20);
  const long startRss = statusField(server, "VmRSS");
  const long startThreads = statusField(server, "Threads");

  std::atomic<int> running = clients;
  std::vector<std::string> answers(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      answers[static_cast<std::size_t>(i)] = upload(port, pdf);
      --running;
    });
  }
  long maxRss = 0;
  long maxThreads = 0;
  while (running > 0) {
    maxRss = std::max(maxRss, statusField(server, "VmRSS"));
    maxThreads = std::max(maxThreads, statusField(server, "Threads"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long peak = statusField(server, "VmHWM");
  const long afterRss = statusField(server, "VmRSS");
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);

  const int ok = static_cast<int>(std::count_if(
      answers.begin(), answers.end(), [](auto& a) { return a.starts_with("HTTP/1.1 200"); }));
  std::printf(
      "%d concurrent uploads of %zu MiB to POST /api/count: %d answered 200 (%s) in %.1f s\n",
      clients, mib, ok, answers.empty() ? "" : answers.front().c_str(), seconds);
  std::printf("  server resident MiB: %.0f at start, peak %.0f (largest sample %.0f), %.0f after\n",
              startRss / 1024.0, peak / 1024.0, maxRss / 1024.0, afterRss / 1024.0);
  std::printf("  server threads: %ld at start, at most %ld while serving (%u cores)\n",
              startThreads, maxThreads, std::thread::hardware_concurrency());
  std::printf("  peak under 1 GiB: %s\n", peak < (1L << 20) ? "met" : "MISSED");
  return ok == clients ? 0 : 1;
}
