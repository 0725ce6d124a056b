/*
 * Turns the JSON body of an update answer into a ReleaseManifest and picks a download from it.
 * readReleaseManifest parses with duplicate keys refused, then hands the resulting object to one
 * reader per field; the order of those calls decides which error is reported when several fields
 * are wrong. The readers share findField and optionalText, which treat null as absent, and
 * failures from the version and date parsers are turned into UpdateError. chooseDownload then
 * works on the finished manifest alone.
 */
#include "update/release_manifest.h"

#include <cctype>
#include <functional>
#include <set>
#include <stdexcept>
#include <vector>

#include "base/json_nesting.h"
#include "update/update_error.h"

namespace plicora::host {
namespace {

using Json = nlohmann::json;

// What the server sent, as much of it as an error text quotes.
constexpr std::size_t kMaxQuoted = 200;

// The limit counts characters, not bytes: 200 two-byte characters keep 400 bytes. The inner loop
// moves at least one byte per round, so even malformed text that starts with a continuation byte
// cannot stall it.
std::string quotedBriefly(std::string_view sent) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < sent.size() && characters < kMaxQuoted; ++characters) {
    // A UTF-8 sequence is never cut: continuation bytes go with their lead byte.
    do {
      ++end;
    } while (end < sent.size() && (static_cast<unsigned char>(sent[end]) & 0xC0) == 0x80);
  }
  return end < sent.size() ? std::string(sent.substr(0, end)) + "…" : std::string(sent);
}

// The parser's message names the text it last read, which may be most of the body.
std::string parseFailure(std::string_view message) {
  constexpr std::string_view kLastRead = "last read: '";
  const std::size_t start = message.find(kLastRead);
  // Without the marker there is no quoted input to shorten, so the message passes through whole.
  if (start == std::string_view::npos) {
    return std::string(message);
  }
  const std::size_t textStart = start + kLastRead.size();
  const std::string_view text = message.substr(textStart, message.size() - textStart - 1);
  return std::string(message.substr(0, textStart)) + quotedBriefly(text) + "'";
}

// A key written twice in one object leaves it unclear which value the publisher meant, so the
// whole manifest is refused rather than one of the values silently kept. A manifest nested
// deeper than the program takes from outside is refused before the parser builds anything.
Json parseRefusingDuplicateKeys(std::string_view body) {
  if (nestsDeeperThan(body, kMaxJsonNesting)) {
    throw UpdateError("the release manifest nests deeper than " + std::to_string(kMaxJsonNesting) +
                      " levels");
  }
  // One set of seen keys per object still open, the innermost last. {"a":{"a":1}} passes because
  // each "a" lands in its own set, while {"a":1,"a":2} fails at the second key.
  std::vector<std::set<std::string>> openObjects;
  Json::parser_callback_t refuseDuplicates = [&openObjects](int, Json::parse_event_t event,
                                                            Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      openObjects.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      openObjects.pop_back();
    } else if (event == Json::parse_event_t::key &&
               !openObjects.back().insert(parsed.get<std::string>()).second) {
      throw UpdateError("duplicate field `" + quotedBriefly(parsed.get<std::string>()) + "`");
    }
    // Returning false would make the parser drop the value, so every event that is not refused
    // returns true.
    return true;
  };
  try {
    return Json::parse(body, refuseDuplicates);
  } catch (const Json::exception& error) {
    throw UpdateError(parseFailure(error.what()));
  }
}

UpdateError invalidType(std::string_view field, std::string_view expected) {
  return UpdateError("invalid type for `" + std::string(field) + "`: expected " +
                     std::string(expected));
}

// This wording and the next one are passed to readDownload as `missing`: this one for an entry of
// `platforms`, the other for the top level of the answer.
std::string missingField(std::string_view field) {
  return "missing field `" + std::string(field) + "`";
}

std::string missingOnResponse(std::string_view field) {
  return "the `" + std::string(field) + "` field was not set on the updater response";
}

// An absent field and a null one both mean "not given".
const Json* findField(const Json& object, std::string_view field) {
  auto found = object.find(field);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Absent or null gives nullopt, but a value of another type is an error rather than being ignored.
std::optional<std::string> optionalText(const Json& object, std::string_view field) {
  const Json* value = findField(object, field);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (!value->is_string()) {
    throw invalidType(field, "a string");
  }
  return value->get<std::string>();
}

// An address must name its scheme: a relative one has nothing to be resolved against.
std::string absoluteUrl(std::string url, std::string_view field) {
  std::size_t colon = url.find(':');
  bool hasScheme = colon != std::string::npos && colon > 0 &&
                   std::isalpha(static_cast<unsigned char>(url[0])) &&
                   url.find_first_not_of(
                       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                       "0123456789+.-") == colon;
  if (!hasScheme) {
    throw UpdateError("invalid value for `" + std::string(field) +
                      "`: relative URL without a base");
  }
  return url;
}

SemanticVersion readVersion(const Json& manifest) {
  // `name` is an alias for `version`, so giving both counts as a duplicate. Presence is tested
  // with contains, not findField: a null version is present and fails below as a wrong type.
  bool hasVersion = manifest.contains("version");
  if (hasVersion && manifest.contains("name")) {
    throw UpdateError("duplicate field `version`");
  }
  if (!hasVersion && !manifest.contains("name")) {
    throw UpdateError(missingField("version"));
  }
  const Json& value = manifest.at(hasVersion ? "version" : "name");
  if (!value.is_string()) {
    throw invalidType("version", "a string");
  }
  std::string text = value.get<std::string>();
  // "v1.2.0" becomes "1.2.0". A text of nothing but "v"s is erased completely, and the parser then
  // reports an empty string.
  text.erase(0, text.find_first_not_of('v'));
  try {
    return parseSemanticVersion(text);
  } catch (const std::invalid_argument& error) {
    throw UpdateError(error.what());
  }
}

// The date may be left out, but one that is given must parse, or the whole manifest is refused.
std::optional<DateTime> readPubDate(const Json& manifest) {
  std::optional<std::string> text = optionalText(manifest, "pub_date");
  if (!text) {
    return std::nullopt;
  }
  try {
    return parseRfc3339(*text);
  } catch (const std::invalid_argument& error) {
    throw UpdateError(std::string("invalid value for `pub_date`: ") + error.what());
  }
}

// A download's `url` and `signature`, both required; `missing` words the failure for a field.
ReleaseDownload readDownload(const Json& object,
                             const std::function<std::string(std::string_view)>& missing) {
  std::optional<std::string> url = optionalText(object, "url");
  if (!url) {
    throw UpdateError(missing("url"));
  }
  std::optional<std::string> signature = optionalText(object, "signature");
  if (!signature) {
    throw UpdateError(missing("signature"));
  }
  // The URL's form is checked last, so a missing signature is reported before a malformed address.
  return {absoluteUrl(*url, "url"), *signature};
}

// Each entry is checked, including those for platforms this build never asks for, so one faulty
// entry refuses the manifest. An empty object yields an empty map, not nullopt: the top-level
// download is then not read, and chooseDownload finds nothing.
std::optional<std::map<std::string, ReleaseDownload>> readPlatforms(const Json& manifest) {
  const Json* platforms = findField(manifest, "platforms");
  if (platforms == nullptr) {
    return std::nullopt;
  }
  if (!platforms->is_object()) {
    throw invalidType("platforms", "an object");
  }
  std::map<std::string, ReleaseDownload> downloads;
  for (const auto& [key, entry] : platforms->items()) {
    if (!entry.is_object()) {
      throw invalidType("platforms." + quotedBriefly(key), "an object");
    }
    downloads.emplace(key, readDownload(entry, missingField));
  }
  return downloads;
}

// Two keys come out as ["linux-x86_64-deb", "linux-x86_64"], and none as [].
std::string listKeys(std::span<const std::string_view> keys) {
  std::string list;
  for (std::string_view key : keys) {
    list += (list.empty() ? "\"" : ", \"") + std::string(key) + "\"";
  }
  return "[" + list + "]";
}

}  // namespace

ReleaseManifest readReleaseManifest(std::string_view body) {
  ReleaseManifest manifest;
  manifest.raw = parseRefusingDuplicateKeys(body);
  // The field readers below look up members by name, so arrays, numbers and other values are
  // turned away first.
  if (!manifest.raw.is_object()) {
    throw UpdateError("invalid type: expected the release manifest to be a JSON object");
  }
  manifest.version = readVersion(manifest.raw);
  manifest.notes = optionalText(manifest.raw, "notes");
  manifest.pubDate = readPubDate(manifest.raw);
  manifest.platforms = readPlatforms(manifest.raw);
  if (!manifest.platforms) {
    // Required just in this case; with `platforms` present, everyPlatform keeps its empty strings.
    manifest.everyPlatform = readDownload(manifest.raw, missingOnResponse);
  }
  return manifest;
}

ReleaseDownload chooseDownload(const ReleaseManifest& manifest,
                               std::span<const std::string_view> keys) {
  if (!manifest.platforms) {
    return manifest.everyPlatform;
  }
  // The order of `keys` is the order of preference, whatever order the manifest used. The map is
  // searched with a std::string because its default comparison takes no string_view.
  for (std::string_view key : keys) {
    if (auto found = manifest.platforms->find(std::string(key));
        found != manifest.platforms->end()) {
      return found->second;
    }
  }
  throw UpdateError("None of the fallback platforms `" + listKeys(keys) +
                    "` were found in the response `platforms` object");
}

}  // namespace plicora::host
