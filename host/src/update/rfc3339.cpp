/*
 * Converts between RFC 3339 text and DateTime. DateTimeReader walks the text once with a single
 * position that each helper moves past what it accepted, so the calls in read() must follow the
 * order of the format. Ranges are checked as components are read, except for the leap second,
 * which can be judged only once the offset is known. formatRfc3339 goes the other way and writes
 * the shortest fraction.
 */
#include "update/rfc3339.h"

#include <cstdio>
#include <stdexcept>

namespace plicora::host {
namespace {

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table; read() has checked it before calling.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the text left to right; every failure names the component being read.
class DateTimeReader {
 public:
  explicit DateTimeReader(std::string_view text) : text_(text) {}

  DateTime read() {
    DateTime time;
    time.year = readDigits(4, "year");
    expect('-', "month");
    time.month = readInRange(2, "month", 1, 12);
    expect('-', "day");
    // The upper limit depends on the year and month just read, so 2024-02-29 passes and 2023-02-29
    // is out of range.
    time.day = readInRange(2, "day", 1, daysInMonth(time.year, time.month));
    expectEitherCase('T', "hour");
    time.hour = readInRange(2, "hour", 0, 23);
    expect(':', "minute");
    time.minute = readInRange(2, "minute", 0, 59);
    expect(':', "second");
    // 60 is let through for now; withLeapSecond refuses it if the moment is not 23:59 UTC.
    time.second = readInRange(2, "second", 0, 60);
    time.nanosecond = readFraction();
    time.offsetMinutes = readOffset();
    if (pos_ != text_.size()) {
      throw std::invalid_argument("unexpected trailing characters; the end of input was expected");
    }
    return withLeapSecond(time);
  }

 private:
  static std::invalid_argument unreadable(const char* component) {
    return std::invalid_argument(std::string("the '") + component +
                                 "' component could not be parsed");
  }

  int readDigits(std::size_t count, const char* component) {
    // pos_ never passes the end of the text, so this unsigned subtraction cannot wrap.
    if (text_.size() - pos_ < count) {
      throw unreadable(component);
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i, ++pos_) {
      if (!isDigit(text_[pos_])) {
        throw unreadable(component);
      }
      value = value * 10 + (text_[pos_] - '0');
    }
    return value;
  }

  int readInRange(std::size_t count, const char* component, int low, int high) {
    int value = readDigits(count, component);
    if (value < low || value > high) {
      throw std::invalid_argument(std::string("the '") + component + "' component is out of range");
    }
    return value;
  }

  // A wrong or missing separator is reported as a failure of the component after it, since that
  // one can no longer be read.
  void expect(char separator, const char* nextComponent) {
    if (pos_ >= text_.size() || text_[pos_] != separator) {
      throw unreadable(nextComponent);
    }
    ++pos_;
  }

  void expectEitherCase(char upperSeparator, const char* nextComponent) {
    // In ASCII a lower-case letter lies 32 above its capital, so 'T' also matches 't'.
    if (pos_ < text_.size() && text_[pos_] == upperSeparator + ('a' - 'A')) {
      ++pos_;
      return;
    }
    expect(upperSeparator, nextComponent);
  }

  int readFraction() {
    if (pos_ >= text_.size() || text_[pos_] != '.') {
      return 0;
    }
    ++pos_;
    // A dot must be followed by at least one digit.
    if (pos_ >= text_.size() || !isDigit(text_[pos_])) {
      throw unreadable("subsecond");
    }
    int nanosecond = 0;
    int scale = 100'000'000;
    // The first digit weighs 100,000,000, so ".5" gives 500,000,000. After nine digits the scale
    // has reached 0: further digits are consumed but add nothing, so there is no rounding and no
    // overflow.
    for (; pos_ < text_.size() && isDigit(text_[pos_]); ++pos_, scale /= 10) {
      nanosecond += (text_[pos_] - '0') * scale;
    }
    return nanosecond;
  }

  int readOffset() {
    if (pos_ < text_.size() && (text_[pos_] == 'Z' || text_[pos_] == 'z')) {
      ++pos_;
      return 0;
    }
    if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) {
      throw unreadable("offset hour");
    }
    int sign = text_[pos_++] == '-' ? -1 : 1;
    int hours = readInRange(2, "offset hour", 0, 23);
    expect(':', "offset minute");
    int minutes = readInRange(2, "offset minute", 0, 59);
    // The sign covers hours and minutes together: "-05:30" gives -(5 * 60 + 30) = -330.
    return sign * (hours * 60 + minutes);
  }

  static DateTime withLeapSecond(DateTime time) {
    if (time.second != 60) {
      return time;
    }
    // Local time minus offset is UTC. C++ remainders keep the sign, hence the added day:
    // 01:59:60+02:00 gives 119 - 120 = -1, which becomes 1439, or 23:59.
    int utcMinuteOfDay = ((time.hour * 60 + time.minute - time.offsetMinutes) % 1440 + 1440) % 1440;
    if (utcMinuteOfDay != 23 * 60 + 59) {
      throw std::invalid_argument("the 'second' component is out of range");
    }
    // DateTime then never holds second 60 after parsing; a fraction given with it is replaced.
    time.second = 59;
    time.nanosecond = 999'999'999;
    return time;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

DateTime parseRfc3339(std::string_view text) {
  return DateTimeReader(text).read();
}

std::string formatRfc3339(const DateTime& time) {
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", time.year,
                             time.month, time.day, time.hour, time.minute, time.second);
  std::string text(buffer, static_cast<std::size_t>(length));
  if (time.nanosecond != 0) {
    std::snprintf(buffer, sizeof buffer, "%09d", time.nanosecond);
    std::string fraction(buffer);
    // The value is not zero here, so at least one digit remains: "500000000" becomes "5".
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  if (time.offsetMinutes == 0) {
    return text + "Z";
  }
  // Splitting the absolute value keeps a minus sign out of both parts: -330 gives 5 and 30,
  // written "-05:30".
  int magnitude = time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
  std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", time.offsetMinutes < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return text + buffer;
}

}  // namespace plicora::host
