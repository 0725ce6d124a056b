// Semantic versions and publication dates as the update check reads and writes them.
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>

#include "update/rfc3339.h"
#include "update/semantic_version.h"

namespace plicora::host {
namespace {

// Each row: a text, then the message that `read` must refuse it with.
template <typename Read>
void expectRefusals(Read read, std::span<const std::pair<const char*, const char*>> refusals) {
  // EXPECT_ and ADD_FAILURE only record a failure, so one bad row doesn't stop the rows after it.
  for (const auto& [text, message] : refusals) {
    try {
      // The result is dropped, since only the exception matters. An exception of another type
      // isn't caught here: it leaves the helper and ends the test with the remaining rows unread.
      read(text);
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const std::invalid_argument& error) {
      // STREQ compares the characters. EXPECT_EQ on two `const char*` would compare addresses and
      // fail even for equal messages.
      EXPECT_STREQ(error.what(), message) << "for \"" << text << "\"";
    }
  }
}

TEST(SemanticVersionTest, ReadsAndWritesBackEveryPart) {
  // The build part "07" keeps its leading zero, because identifiers are held as text. In a
  // pre-release identifier such a zero is refused, as the row "2.1.1-01" further down shows.
  SemanticVersion version = parseSemanticVersion("2.10.0-beta.2+build.07");
  EXPECT_EQ(version.major, 2u);
  EXPECT_EQ(version.minor, 10u);
  EXPECT_EQ(version.patch, 0u);
  EXPECT_EQ(version.preRelease, (std::vector<std::string>{"beta", "2"}));
  EXPECT_EQ(version.build, (std::vector<std::string>{"build", "07"}));
  EXPECT_EQ(toString(version), "2.10.0-beta.2+build.07");
}

// Each row: the smaller version, then the greater, in Semantic Versioning 2.0.0 precedence.
TEST(SemanticVersionTest, OrdersAsTheVersioningRulesSay) {
  // Numeric identifiers compare as numbers, so beta.2 comes before beta.11, and they rank below
  // words, so alpha.1 comes before alpha.beta. The two "+build" rows make build metadata count in
  // this order: a version without it comes first, then build.1, then build.2. The last row holds
  // the two largest 64-bit values, which would look equal if they passed through a double.
  const std::pair<const char*, const char*> kAscending[] = {
      {"2.0.9", "2.1.1"},
      {"2.1.1", "2.1.10"},
      {"2.1.9", "2.1.10"},
      {"2.1.1", "2.2.0-beta"},
      {"2.1.1-beta", "2.1.1"},
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
      {"1.0.0-alpha.beta", "1.0.0-beta"},
      {"1.0.0-beta.2", "1.0.0-beta.11"},
      {"1.0.0-beta.11", "1.0.0-rc.1"},
      {"1.0.0-rc.1", "1.0.0"},
      {"1.0.0", "1.0.0+build.1"},
      {"1.0.0+build.1", "1.0.0+build.2"},
      {"18446744073709551614.0.0", "18446744073709551615.0.0"},
  };
  for (const auto& [smaller, greater] : kAscending) {
    // Asked both ways round, so that a comparison which answers "less" whatever the order can't
    // pass.
    EXPECT_LT(parseSemanticVersion(smaller), parseSemanticVersion(greater))
        << smaller << " < " << greater;
    EXPECT_GT(parseSemanticVersion(greater), parseSemanticVersion(smaller))
        << greater << " > " << smaller;
  }
  EXPECT_EQ(parseSemanticVersion("2.1.1"), parseSemanticVersion("2.1.1"));
}

TEST(SemanticVersionTest, RefusesWhatIsNoSemanticVersionWithTheReason) {
  // The messages tell where reading stopped. "2.1" ends after a complete minor number, while
  // "2.1." has begun a patch number that never comes. A trailing "-" or "+" promises an
  // identifier, so the empty segment is named rather than the end of input. The last row is 2^64,
  // one more than an unsigned 64-bit number holds.
  const std::pair<const char*, const char*> kRefused[] = {
      {"", "empty string, expected a semantic version"},
      {"2", "unexpected end of input after major version number"},
      {"2.1", "unexpected end of input after minor version number"},
      {"2.1.", "unexpected end of input while parsing patch version number"},
      {"v2.1.1", "unexpected character 'v' while parsing major version number"},
      {"2.01.1", "invalid leading zero in minor version number"},
      {"2.1.1-", "empty identifier segment in pre-release identifier"},
      {"2.1.1-beta..1", "empty identifier segment in pre-release identifier"},
      {"2.1.1-01", "invalid leading zero in pre-release identifier"},
      {"2.1.1+", "empty identifier segment in build metadata"},
      {"2.1.1 ", "unexpected character ' ' after patch version number"},
      {"2.1.1-beta_1", "unexpected character '_' after pre-release identifier"},
      {"18446744073709551616.0.0",
       "value of major version number exceeds the largest supported number"},
  };
  expectRefusals(parseSemanticVersion, kRefused);
}

// Each row: the text as published, then as the update record writes it.
TEST(Rfc3339Test, WritesDatesBackInCanonicalForm) {
  // The offset is kept rather than converted to UTC, except that -00:00 becomes Z. Fractions lose
  // their trailing zeros, and digits past the ninth are cut off, not rounded. A leap second turns
  // into the last nanosecond of second 59. The row with +01:00 is the same kind of instant, since
  // 00:59:60 there is 23:59:60 in UTC.
  const std::pair<const char*, const char*> kDates[] = {
      {"2024-05-01T12:30:00Z", "2024-05-01T12:30:00Z"},
      {"2024-05-01t12:30:00z", "2024-05-01T12:30:00Z"},
      {"2024-05-01T14:30:00+02:00", "2024-05-01T14:30:00+02:00"},
      {"2024-05-01T12:30:00-00:00", "2024-05-01T12:30:00Z"},
      {"2024-05-01T12:30:00.500Z", "2024-05-01T12:30:00.5Z"},
      {"2024-05-01T12:30:00.1234567891Z", "2024-05-01T12:30:00.123456789Z"},
      {"2024-02-29T00:00:00-05:30", "2024-02-29T00:00:00-05:30"},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:59.999999999Z"},
      {"2017-01-01T00:59:60+01:00", "2017-01-01T00:59:59.999999999+01:00"},
  };
  for (const auto& [published, written] : kDates) {
    EXPECT_EQ(formatRfc3339(parseRfc3339(published)), written) << published;
  }
}

TEST(Rfc3339Test, RefusesDatesThatAreNotRfc3339) {
  // Second 60 is refused at 12:30 UTC, though the test above accepts it at 23:59 UTC on 31
  // December. A space in place of the T is reported against the hour, the part that should follow
  // it. "+0200" gets past its offset hour and fails at the minute for want of a colon.
  const std::pair<const char*, const char*> kRefused[] = {
      {"2024-05-01", "the 'hour' component could not be parsed"},
      {"2024-05-01 12:30:00Z", "the 'hour' component could not be parsed"},
      {"2024-13-01T12:30:00Z", "the 'month' component is out of range"},
      {"2023-02-29T12:30:00Z", "the 'day' component is out of range"},
      {"2024-05-01T24:00:00Z", "the 'hour' component is out of range"},
      {"2024-05-01T12:30:60Z", "the 'second' component is out of range"},
      {"2024-05-01T12:30:00", "the 'offset hour' component could not be parsed"},
      {"2024-05-01T12:30:00.Z", "the 'subsecond' component could not be parsed"},
      {"2024-05-01T12:30:00+0200", "the 'offset minute' component could not be parsed"},
      {"2024-05-01T12:30:00Zjunk", "unexpected trailing characters; the end of input was expected"},
      {"May 1, 2024", "the 'year' component could not be parsed"},
  };
  expectRefusals(parseRfc3339, kRefused);
}

}  // namespace
}  // namespace plicora::host
