/*
 * Serves qpdf's reads from a descriptor through one 64 KiB window. Seeking and stepping back only
 * change the position; the file is read when data are next asked for. Small reads and the line-end
 * search call holdPosition, which refills the window through readAt when the position has left it,
 * while large reads bypass the window. The size taken at construction decides where the file ends
 * for seeks and refills.
 */
#include "file_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace plicora {
namespace {

// Large enough to hold what qpdf reads near one place (an xref section, an object, a piece of a
// stream), small enough to cost nothing worth counting.
constexpr std::size_t kWindow = 1 << 16;

bool isEndOfLine(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

// The descriptor is used but never closed here, so the caller keeps it open for as long as this
// object reads.
FileSource::FileSource(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)), window_(new char[kWindow]) {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) {
    throw std::system_error(errno, std::generic_category(), name_);
  }
  size_ = status.st_size;
  last_offset = 0;
}

void FileSource::seek(qpdf_offset_t offset, int whence) {
  qpdf_offset_t base = whence == SEEK_SET ? 0 : whence == SEEK_END ? size_ : position_;
  if (whence != SEEK_SET && whence != SEEK_END && whence != SEEK_CUR) {
    throw std::logic_error("FileSource::seek: unknown origin");
  }
  // Comparing before adding keeps the position from going negative: in a file of 100 bytes, -100
  // from the end lands at 0 and -101 throws. Positions past the end are allowed, and reads there
  // return 0.
  if (offset < -base) {
    throw std::runtime_error(name_ + ": seek before the beginning of the file");
  }
  position_ = base + offset;
}

size_t FileSource::read(char* buffer, size_t length) {
  last_offset = std::min(position_, size_);
  // Pieces at least as large as the window go straight into the caller's buffer.
  if (length >= kWindow) {
    std::size_t done = readAt(position_, buffer, length);
    position_ += static_cast<qpdf_offset_t>(done);
    return done;
  }
  std::size_t done = 0;
  // A read may straddle windows: with the window holding bytes 0 to 65535, 10 bytes from 65530 are
  // copied as 6, then 4 after a refill.
  while (done < length && holdPosition()) {
    qpdf_offset_t from = position_ - windowStart_;
    std::size_t count = std::min(length - done, static_cast<std::size_t>(windowLength_ - from));
    std::memcpy(buffer + done, window_.get() + from, count);
    done += count;
    position_ += static_cast<qpdf_offset_t>(count);
  }
  return done;
}

// The character itself is not needed, since the file still holds it.
void FileSource::unreadCh(char) {
  if (position_ > 0) {
    --position_;
  }
}

// Returns where the line end starts but leaves the position after the whole run of CR and LF:
// "ab\r\n\ncd" read from 0 returns 2 and stops at 5.
qpdf_offset_t FileSource::findAndSkipNextEOL() {
  while (holdPosition()) {
    const char* start = window_.get() + (position_ - windowStart_);
    const char* end = window_.get() + windowLength_;
    const char* found = std::find_if(start, end, isEndOfLine);
    position_ += found - start;
    if (found != end) {
      qpdf_offset_t result = position_;
      while (holdPosition() && isEndOfLine(window_[position_ - windowStart_])) {
        ++position_;
      }
      return result;
    }
  }
  position_ = size_;
  return size_;
}

// A fresh window has length 0 and so holds no position, which forces the first read.
bool FileSource::holdPosition() {
  if (position_ >= windowStart_ && position_ < windowStart_ + windowLength_) {
    return true;
  }
  if (position_ >= size_) {
    return false;
  }
  windowStart_ = position_;
  windowLength_ = static_cast<qpdf_offset_t>(readAt(position_, window_.get(), kWindow));
  return windowLength_ > 0;
}

// pread takes its own offset and may return less than asked, hence the loop; an interrupted call
// is simply repeated.
std::size_t FileSource::readAt(qpdf_offset_t offset, char* buffer, std::size_t length) const {
  std::size_t done = 0;
  while (done < length) {
    ssize_t count = ::pread(descriptor_, buffer + done, length - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (count == 0) {
      break;
    }
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), name_);
    }
    done += static_cast<std::size_t>(count);
  }
  return done;
}

}  // namespace plicora
