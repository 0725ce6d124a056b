#include "embedding.h"

#include <stdexcept>

#include "flate.h"
#include "page_boxes.h"

namespace plicora {
namespace {

std::vector<QPDFObjectHandle> contentStreams(const SourcePage& page) {
  QPDFObjectHandle dict = page.dict;
  QPDFObjectHandle contents = dict.getKey("/Contents");
  std::vector<QPDFObjectHandle> streams =
      contents.isArray() ? contents.getArrayAsVector() : std::vector{contents};
  if (streams.empty()) {
    throw EngineError("the page has no content stream");
  }
  for (QPDFObjectHandle stream : streams) {
    if (!stream.isStream()) {
      throw EngineError("the page's contents are not streams");
    }
  }
  return streams;
}

// A stream compressed with Flate alone, without a predictor: its compressed data are the zlib
// stream of its content.
bool isPlainFlate(QPDFObjectHandle stream) {
  QPDFObjectHandle dict = stream.getDict();
  QPDFObjectHandle filter = dict.getKey("/Filter");
  if (filter.isArray() && filter.getArrayNItems() == 1) {
    filter = filter.getArrayItem(0);
  }
  return filter.isNameAndEquals("/FlateDecode") && dict.getKey("/DecodeParms").isNull();
}

// The form's content, compressed, joined from the streams' own compressed blocks; false when a
// stream is not plainly Flate-compressed or is damaged.
bool joinContent(const std::vector<QPDFObjectHandle>& streams, FlateJoin& join) {
  join.appendText("q\n");
  for (QPDFObjectHandle stream : streams) {
    if (!isPlainFlate(stream)) {
      return false;
    }
    std::shared_ptr<Buffer> raw = stream.getRawStreamData();
    if (!join.appendCompressed({reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()})) {
      return false;
    }
    join.appendText("\n");
  }
  join.appendText("Q\n");
  return true;
}

// The same content decoded by qpdf, which reads every filter it knows and repairs what it can;
// it fails on a stream that it cannot decode.
std::string decodedContent(const std::vector<QPDFObjectHandle>& streams) {
  std::string data = "q\n";
  for (QPDFObjectHandle stream : streams) {
    std::shared_ptr<Buffer> decoded = stream.getStreamData(qpdf_dl_specialized);
    data.append(reinterpret_cast<const char*>(decoded->getBuffer()), decoded->getSize());
    data += '\n';
  }
  data += "Q\n";
  return data;
}

// The form's data: the page's content streams in order, each decoded and followed by a line
// feed, all enclosed in q … Q so that the page's graphics state cannot leak into the sheet,
// Flate-compressed. Fails when the page has no content stream or one cannot be decoded.
QPDFObjectHandle formStream(OutputDocument& output, const SourcePage& page, FlateJoin& join) {
  std::vector<QPDFObjectHandle> streams = contentStreams(page);
  if (joinContent(streams, join)) {
    return output.newStreamWithFlateData(join.finish());
  }
  join.restart();
  return output.newFlateStream(decodedContent(streams));
}

// The page's (inherited) resources, which the output shares with it: resources used by several
// pages are written once. An empty dictionary when the page has none.
QPDFObjectHandle formResources(const SourcePage& page) {
  QPDFObjectHandle resources = page.resources;
  return resources.isDictionary() ? resources : QPDFObjectHandle::newDictionary();
}

QPDFObjectHandle arrayOf(std::initializer_list<double> numbers) {
  std::vector<QPDFObjectHandle> items;
  for (double number : numbers) {
    items.push_back(pdfNumber(number));
  }
  return QPDFObjectHandle::newArray(items);
}

// The form XObject of one page: clipped to the chosen box (its BBox, in the page's own
// coordinates) and stood upright at the origin by its Matrix.
QPDFObjectHandle embedPage(OutputDocument& output, const SourcePage& page, const PageInfo& info,
                           FlateJoin& join) {
  if (!page.readable) {
    throw EngineError("the page's objects cannot be read");
  }
  const Rect& box = info.box;
  if (box.width == 0 || box.height == 0) {
    throw EngineError("the page's box has no area");
  }
  const auto& [a, b, c, d, e, f] = embeddingMatrix(info);
  QPDFObjectHandle form = formStream(output, page, join);
  QPDFObjectHandle dict = form.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/FormType", QPDFObjectHandle::newInteger(1));
  dict.replaceKey("/BBox", arrayOf({box.x, box.y, box.x + box.width, box.y + box.height}));
  dict.replaceKey("/Matrix", arrayOf({a, b, c, d, e, f}));
  dict.replaceKey("/Resources", formResources(page));
  return form;
}

}  // namespace

const std::optional<QPDFObjectHandle>& PageForms::form(const LayoutPage& page) {
  auto [entry, added] = made_.try_emplace(page.index);
  if (added) {
    // A page that cannot be embedded, for whatever reason, keeps its place blank: the other
    // pages are still imposed.
    try {
      entry->second = embedPage(output_, source_.pages()[page.index], page.info, join_);
    } catch (const std::exception&) {
      entry->second = std::nullopt;
    }
  }
  return entry->second;
}

}  // namespace plicora
