// Dates and times as RFC 3339 writes them ("2024-05-01T12:30:00Z", "2024-05-01T14:30:00.5+02:00"),
// for the publication date of a release.
#pragma once

#include <string>
#include <string_view>

namespace plicora::host {

struct DateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int nanosecond = 0;
  // East of UTC is positive.
  int offsetMinutes = 0;
  bool operator==(const DateTime&) const = default;
};

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)"; "T" and "Z" in either case. Fractions
// beyond nanoseconds are cut off. A leap second (:60) is accepted only where one can occur, at
// 23:59 UTC, and is read as the last nanosecond of that minute. Throws std::invalid_argument with
// a message naming the faulty component.
DateTime parseRfc3339(std::string_view text);

// Writes the canonical form: fraction only when not zero and without trailing zeros, "Z" for UTC.
std::string formatRfc3339(const DateTime& time);

}  // namespace plicora::host
