// Face plans as the hosts answer them to the page (docs/bridge.md).
#include <nlohmann/json.hpp>

#include <type_traits>

#include "plicora/engine.h"

namespace plicora {
namespace {

// Starting from an explicit array makes an empty polygon come out as [] rather than null. The
// points (0, 0) and (10, 5) give [[0, 0], [10, 5]].
nlohmann::json polygonJson(const FacePolygon& polygon) {
  nlohmann::json points = nlohmann::json::array();
  for (const auto& [x, y] : polygon) {
    points.push_back({x, y});
  }
  return points;
}

nlohmann::json clipJson(const std::vector<FacePolygon>& clip) {
  nlohmann::json polygons = nlohmann::json::array();
  for (const FacePolygon& polygon : clip) {
    polygons.push_back(polygonJson(polygon));
  }
  return polygons;
}

// The box goes out as two corners, not as a corner and a size: x 10, y 20, width 100, height 50
// become [10, 20, 110, 70].
nlohmann::json itemJson(const FacePageItem& item) {
  const Rect& box = item.box;
  return {{"type", "page"},
          {"page", item.page},
          {"box", {box.x, box.y, box.x + box.width, box.y + box.height}},
          {"matrix", item.matrix},
          {"clip", clipJson(item.clip)}};
}

// The closed flag alone tells a rectangle from a line. A rectangle recorded by RecordingCanvas
// lists its four corners without repeating the first.
nlohmann::json itemJson(const FaceStrokeItem& item) {
  return {{"type", item.closed ? "rect" : "line"},
          {"points", polygonJson(item.points)},
          {"width", item.width},
          {"color", item.color},
          {"clip", clipJson(item.clip)}};
}

// The size is the one before any transformation; position and scaling are in the matrix, so a
// reader has to apply both.
nlohmann::json itemJson(const FaceTextItem& item) {
  return {{"type", "text"},          {"text", item.text},          {"font", "Helvetica"},
          {"size", item.size},       {"matrix", item.matrix},      {"color", item.color},
          {"opacity", item.opacity}, {"clip", clipJson(item.clip)}};
}

// The item's type picks the itemJson overload at compile time, so a new kind of FaceItem needs an
// overload of its own. The items keep their drawing order, in which later ones cover earlier ones.
nlohmann::json faceJson(const FaceDescription& face) {
  nlohmann::json items = nlohmann::json::array();
  for (const FaceItem& item : face.items) {
    items.push_back(std::visit([](const auto& drawn) { return itemJson(drawn); }, item));
  }
  return {{"sheet", face.sheet},
          {"width", face.size.width},
          {"height", face.size.height},
          {"items", std::move(items)}};
}

const char kSheetsMessage[] = "a plan's \"sheets\" must be a list of whole numbers";

// A missing or null "sheets" gives the same empty result as an empty list.
std::vector<int> askedSheets(const nlohmann::json& request) {
  std::vector<int> sheets;
  const auto asked = request.find("sheets");
  if (asked == request.end() || asked->is_null()) {
    return sheets;
  }
  if (!asked->is_array()) {
    throw EngineError(kSheetsMessage);
  }
  for (const nlohmann::json& sheet : *asked) {
    // The test is on the JSON type, not the value: 2 passes, while 2.0 and "2" are refused.
    if (!sheet.is_number_integer()) {
      throw EngineError(kSheetsMessage);
    }
    sheets.push_back(sheet.get<int>());
  }
  return sheets;
}

}  // namespace

nlohmann::json planFacesJson(KeptSource& source, const nlohmann::json& request) {
  // This check comes first because value() below throws the JSON library's own error on anything
  // but an object.
  if (!request.is_object()) {
    throw EngineError("a plan is a JSON object with its \"steps\"");
  }
  // Missing steps reach describe as null.
  return facePlanJson(
      source.describe(request.value("steps", nlohmann::json()), askedSheets(request)));
}

nlohmann::json facePlanJson(const FacePlan& plan) {
  nlohmann::json faces = nlohmann::json::array();
  for (const FaceDescription& face : plan.faces) {
    faces.push_back(faceJson(face));
  }
  return {{"sheets", plan.sheets}, {"unchanged", plan.unchanged}, {"faces", std::move(faces)}};
}

}  // namespace plicora
