// Option records given as JSON: defaults, wrong types and the dispatch by layout name.
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "options_json.h"
#include "output_inspection.h"

namespace plicora {
namespace {

using nlohmann::json;

using testing::messageOf;

// An empty object shows the value each option has when its key is missing. Parsing accepts the
// missing paper and stores the text "undefined"; the refusal comes later, when the layout is made.
TEST(BookletJson, AbsentKeysTakeTheirDefaults) {
  BookletOptions parsed = parseBookletOptions(json::object());
  EXPECT_EQ(parsed.paper, "undefined");
  EXPECT_EQ(parsed.binding, "left");
  EXPECT_EQ(parsed.sourceBox, "media");
  EXPECT_EQ(parsed.signaturePages, 0);
  // One expectation covers all seven flags: it fails as soon as one of them is true by default.
  EXPECT_FALSE(parsed.rtl || parsed.landscape || parsed.flipBacks || parsed.manualDuplex ||
               parsed.prependBlank || parsed.cropMarks || parsed.mirror);
  // An explicit null for binding counts as an absent key, and a null creepPt does not make the
  // parse fail. Paper differs: its null becomes the text "null", as the message cases below show.
  EXPECT_EQ(parseBookletOptions(json{{"binding", nullptr}, {"creepPt", nullptr}}).binding, "left");
}

// The text values, the page count and the flags differ from the defaults tested above, so a key
// that the parser ignored would show up here.
TEST(BookletJson, ReadsEveryKey) {
  BookletOptions parsed = parseBookletOptions(json::parse(R"({
    "paper": "a5", "landscape": true, "binding": "right", "rtl": true, "signaturePages": 16,
    "creepPt": 0.5, "gutterPt": 12, "flipBacks": true, "manualDuplex": true,
    "prependBlank": true, "cropMarks": true, "mirror": true, "sourceBox": "trim"})"));
  EXPECT_EQ(parsed.paper, "a5");
  EXPECT_EQ(parsed.binding, "right");
  EXPECT_EQ(parsed.signaturePages, 16);
  EXPECT_EQ(parsed.creepPt, 0.5);
  EXPECT_EQ(parsed.gutterPt, 12);
  EXPECT_EQ(parsed.sourceBox, "trim");
  EXPECT_TRUE(parsed.landscape && parsed.rtl && parsed.flipBacks && parsed.manualDuplex &&
              parsed.prependBlank && parsed.cropMarks && parsed.mirror);
}

TEST(BookletJson, WrongTypesKeepTheTextTheirMessagesShow) {
  struct Case {
    const char* options;
    const char* message;
  };
  const Case cases[] = {
      {R"({"paper": "letter", "sourceBox": 5})", "Unknown source box \"5\"."},
      {R"({"paper": "letter", "creepPt": "2"})", "Invalid creepPt \"2\": expected a number."},
      {R"({"paper": "letter", "signaturePages": true})",
       "Invalid signaturePages \"true\": expected a number."},
  };
  SharedBytes source = testing::fixtureDocument(1);
  for (const Case& c : cases) {
    std::string message = messageOf([&] { imposeWithJsonOptions("booklet", source, c.options); });
    EXPECT_TRUE(message.starts_with(c.message)) << c.options << " gave " << message;
  }
}

// The one place that spells out the message of an unknown paper; other tests check only that it
// is this error.
TEST(LayoutJson, AnUnknownPaperIsNamedAsTheOptionsWriteItWithTheValidValues) {
  struct Case {
    const char* layout;
    const char* options;
    const char* paper;
  };
  const Case cases[] = {
      {"booklet", R"({"paper": "A4"})", "A4"},
      {"booklet", R"({"paper": ""})", ""},
      {"booklet", R"({})", "undefined"},
      {"booklet", R"({"paper": 5})", "5"},
      {"booklet", R"({"paper": null})", "null"},
      {"booklet", R"({"paper": ["a", "4"]})", "a,4"},
      {"mini", R"({"paper": "quarto"})", "quarto"},
      {"nup", R"({"cols": 2, "rows": 1.5})", "undefined"},
      {"nup", R"({"paper": "Letter", "cols": 2, "rows": 1})", "Letter"},
  };
  const SharedBytes source = testing::fixtureDocument(1);
  for (const Case& c : cases) {
    EXPECT_EQ(messageOf([&] { imposeWithJsonOptions(c.layout, source, c.options); }),
              std::string("Unknown paper \"") + c.paper +
                  "\". Valid values: letter, legal, tabloid, a3, a4, a5, b5.")
        << c.layout << " " << c.options;
  }
}

// Most flags follow JavaScript truthiness, so "yes" and 1 switch them on and 0 leaves them off.
TEST(BookletJson, FlagsAreTruthyRtlOnlyWhenExactlyTrue) {
  EXPECT_TRUE(parseBookletOptions(json{{"mirror", "yes"}}).mirror);
  EXPECT_TRUE(parseBookletOptions(json{{"cropMarks", 1}}).cropMarks);
  EXPECT_FALSE(parseBookletOptions(json{{"cropMarks", 0}}).cropMarks);
  EXPECT_FALSE(parseBookletOptions(json{{"landscape", ""}}).landscape);
  // The text "true" and the number 1 are truthy, yet rtl stays false: it needs the JSON value true
  // itself.
  EXPECT_FALSE(parseBookletOptions(json{{"rtl", "true"}}).rtl);
  EXPECT_FALSE(parseBookletOptions(json{{"rtl", 1}}).rtl);
  // A number given as binding is kept as its text. Parsing does not check it against the known
  // bindings.
  EXPECT_EQ(parseBookletOptions(json{{"binding", 7}}).binding, "7");
}

// A number becomes the numeric kind of scale and 50 stays 50, not 0.5. A text stays a text even if
// it looks like a number, and a missing key means "fit".
TEST(ScaleJson, NumbersArePercentagesTextsStayTexts) {
  EXPECT_EQ(scaleOption(json{{"scale", 50}}, "scale"), ScaleMode(50.0));
  EXPECT_EQ(scaleOption(json{{"scale", "50"}}, "scale"), ScaleMode(std::string("50")));
  EXPECT_EQ(scaleOption(json::object(), "scale"), ScaleMode(std::string("fit")));
  EXPECT_EQ(scaleOption(json{{"scale", true}}, "scale"), ScaleMode(std::string("true")));
  // An object has no useful text, so it gets the one JavaScript would show.
  EXPECT_EQ(jsonText(json{{"a", 1}}), "[object Object]");
  EXPECT_EQ(jsonText(json(0.25)), "0.25");
}

TEST(LayoutJson, DispatchesByLayoutName) {
  SharedBytes source = testing::fixtureDocument(8);
  EXPECT_EQ(
      testing::OutputInspection(imposeWithJsonOptions("booklet", source, R"({"paper":"letter"})"))
          .pageCount(),
      4);
  EXPECT_EQ(
      testing::OutputInspection(imposeWithJsonOptions("mini", source, R"({"paper":"letter"})"))
          .pageCount(),
      2);
  EXPECT_EQ(messageOf([&] { imposeWithJsonOptions("poster", source, "{}"); }),
            "unknown format poster");
  EXPECT_TRUE(messageOf([&] {
                imposeWithJsonOptions("booklet", source, "{paper:");
              }).starts_with("The options are not valid JSON at line 1, column 2: "));
  EXPECT_EQ(messageOf([&] { imposeWithJsonOptions("booklet", source, "[]"); }),
            "The options must be a JSON object, not []");
  EXPECT_TRUE(messageOf([&] {
                imposeWithJsonOptions("booklet", source, "");
              }).starts_with("Unknown paper \"undefined\""));
}

TEST(LayoutJson, ParsingRefusesWhatCannotBeHeld) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(parseJsonOptions(nested(64)).size(), 1u);
  const std::string tooDeep = "The options are nested deeper than 64 levels.";
  EXPECT_EQ(messageOf([&] { parseJsonOptions(nested(65)); }), tooDeep);
  EXPECT_EQ(messageOf([&] { parseJsonOptions(R"({"a":)" + nested(100000) + "}"); }), tooDeep);
  EXPECT_EQ(messageOf([&] { parseJsonOptions(R"({"creepPt":1e400})"); }),
            "The options are not valid JSON: number overflow parsing '1e400'");
  EXPECT_EQ(messageOf([&] { parseJsonOptions("{\"paper\": \"a4\",\n}"); }),
            "The options are not valid JSON at line 2, column 1: syntax error while parsing "
            "object key - unexpected '}'; expected string literal");
  EXPECT_EQ(parseJsonOptions(" \n"), json::object());
}

TEST(LayoutJson, ParsedOptionsReachTheLayoutAsTheyAre) {
  SharedBytes source = testing::fixtureDocument(8);
  // Two columns by two rows hold 4 pages, so 8 pages fill 2 faces.
  EXPECT_EQ(
      testing::OutputInspection(
          imposeWithParsedOptions("nup", source, json{{"paper", "a4"}, {"cols", 2}, {"rows", 2}}))
          .pageCount(),
      2);
  // Options that skip the text parser still meet the check for an object.
  EXPECT_EQ(messageOf([&] { imposeWithParsedOptions("booklet", source, json::array()); }),
            "The options must be a JSON object, not []");
}

}  // namespace
}  // namespace plicora
