#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace plicora::cli {
namespace {

std::runtime_error fileError(const std::string& what, const std::string& path, int error) {
  return std::runtime_error(what + " \"" + path + "\": " + std::strerror(error));
}

// Reads everything from the descriptor until its end, straight into the bytes; more than `limit`
// bytes fail. They start at a
// regular file's size (and one byte more, to see the end), so that they hold the file once and
// are never moved; a pipe, or a file that grows meanwhile, makes them grow as they go.
Bytes readAll(int descriptor, const std::string& path, std::size_t limit) {
  constexpr std::size_t kBlock = 1 << 16;
  struct stat status {};
  bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  Bytes bytes(regular ? static_cast<std::size_t>(status.st_size) + 1 : kBlock);
  std::size_t size = 0;
  for (;;) {
    if (size > limit) {
      throw std::runtime_error("cannot read \"" + path + "\": it is larger than " +
                               std::to_string(limit >> 20) + " MiB");
    }
    if (size == bytes.size()) {
      bytes.resize(std::min(size + std::max(size, kBlock), limit + 1));
    }
    ssize_t count = ::read(descriptor, bytes.data() + size, bytes.size() - size);
    if (count == 0) {
      bytes.resize(size);
      return bytes;
    }
    if (count < 0 && errno != EINTR) {
      throw fileError("cannot read", path, errno);
    }
    size += count > 0 ? static_cast<std::size_t>(count) : 0;
  }
}

void writeAll(int descriptor, const std::uint8_t* data, std::size_t size, const std::string& path) {
  std::size_t written = 0;
  while (written < size) {
    ssize_t count = ::write(descriptor, data + written, size - written);
    if (count < 0 && errno != EINTR) {
      throw fileError("cannot write", path, errno);
    }
    written += count > 0 ? static_cast<std::size_t>(count) : 0;
  }
}

// Owns an open descriptor and closes it once.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  int get() const { return descriptor_; }
  // Closes now and reports whether everything reached the file.
  bool close() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    return ::close(descriptor) == 0;
  }

 private:
  int descriptor_;
};

// A new file beside the target, under a name no other writer uses, removed again unless it was
// renamed into place. It is created with the usual permissions (0666 less the umask).
class TemporaryBeside {
 public:
  explicit TemporaryBeside(const std::string& target) : target_(target), file_(-1) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path path(target);
    do {
      path_ =
          (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()) +
                                 "-" + std::to_string(counter++) + ".tmp"))
              .string();
      file_ = Descriptor(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    } while (file_.get() < 0 && errno == EEXIST);
    if (file_.get() < 0) {
      throw fileError("cannot write", target, errno);
    }
  }
  ~TemporaryBeside() {
    if (!renamed_) {
      ::unlink(path_.c_str());
    }
  }
  TemporaryBeside(const TemporaryBeside&) = delete;
  TemporaryBeside& operator=(const TemporaryBeside&) = delete;

  // Writes what `make` passes to its sink, makes sure it reached the disk, and renames the file
  // over the target, with the permission bits given.
  void commit(const MakeOutput& make, std::optional<mode_t> mode) {
    if (mode && ::fchmod(file_.get(), *mode) != 0) {
      throw fileError("cannot write", target_, errno);
    }
    make([this](const std::uint8_t* data, std::size_t size) {
      writeAll(file_.get(), data, size, target_);
    });
    if (::fsync(file_.get()) != 0 || !file_.close()) {
      throw fileError("cannot write", target_, errno);
    }
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
      throw fileError("cannot write", target_, errno);
    }
    renamed_ = true;
  }

 private:
  std::string target_;
  std::string path_;
  Descriptor file_;
  bool renamed_ = false;
};

}  // namespace

InputFile::InputFile(const std::string& path)
    // Opening without blocking: a FIFO without a writer must not hold the program up.
    : path_(path), descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) {
    int error = errno;
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
    throw fileError("cannot read", path, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor_);
    throw std::runtime_error("cannot read \"" + path + "\": it is not a regular file");
  }
}

InputFile::~InputFile() {
  ::close(descriptor_);
}

void InputFile::copyTo(const OutputSink& sink) const {
  constexpr std::size_t kPart = 1 << 20;
  Bytes part(kPart);
  off_t offset = 0;
  for (;;) {
    ssize_t count = ::pread(descriptor_, part.data(), kPart, offset);
    if (count == 0) {
      return;
    }
    if (count < 0 && errno != EINTR) {
      throw fileError("cannot read", path_, errno);
    }
    if (count > 0) {
      sink(part.data(), static_cast<std::size_t>(count));
      offset += count;
    }
  }
}

SharedBytes readInput(const std::string& path, std::size_t limit) {
  if (path == "-") {
    return shareBytes(readAll(STDIN_FILENO, "standard input", limit));
  }
  InputFile file(path);
  return shareBytes(readAll(file.descriptor(), path, limit));
}

void writeOutput(const std::string& path, const Bytes& bytes) {
  writeOutputFrom(path, [&bytes](const OutputSink& sink) { sink(bytes.data(), bytes.size()); });
}

void writeOutputFrom(const std::string& path, const MakeOutput& make) {
  if (path == "-") {
    make([](const std::uint8_t* data, std::size_t size) {
      writeAll(STDOUT_FILENO, data, size, "standard output");
    });
    return;
  }
  // A file that is replaced keeps its permission bits; anything else there is left alone.
  struct stat status {};
  std::optional<mode_t> mode;
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      throw std::runtime_error("cannot write \"" + path + "\": it is not a regular file");
    }
    mode = status.st_mode & 07777;
  }
  TemporaryBeside(path).commit(make, mode);
}

}  // namespace plicora::cli
