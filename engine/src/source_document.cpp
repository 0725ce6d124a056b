#include "source_document.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjGen.hh>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "page_boxes.h"

namespace plicora {
namespace {

// The entries a page inherits from the Pages nodes above it.
struct Inherited {
  QPDFObjectHandle mediaBox = QPDFObjectHandle::newNull();
  QPDFObjectHandle cropBox = QPDFObjectHandle::newNull();
  QPDFObjectHandle rotate = QPDFObjectHandle::newNull();
  QPDFObjectHandle resources = QPDFObjectHandle::newNull();
};

QPDFObjectHandle ownOrInherited(QPDFObjectHandle node, const char* key,
                                const QPDFObjectHandle& inherited) {
  QPDFObjectHandle own = node.getKey(key);
  return own.isNull() ? inherited : own;
}

Inherited inheritThrough(QPDFObjectHandle node, const Inherited& above) {
  return {ownOrInherited(node, "/MediaBox", above.mediaBox),
          ownOrInherited(node, "/CropBox", above.cropBox),
          ownOrInherited(node, "/Rotate", above.rotate),
          ownOrInherited(node, "/Resources", above.resources)};
}

bool hasType(QPDFObjectHandle node, const char* type) {
  return node.isDictionary() && node.getKey("/Type").isNameAndEquals(type);
}

// A depth-first walk from the catalog's /Pages, Kids in array order. A Kids entry that is not a
// dictionary of /Type /Pages or /Page is skipped with everything below it. A Pages node reached
// a second time (a tree that leads back to one of its nodes, or one node hung in two places)
// fails: walking on could loop forever or multiply the pages without bound. The walk keeps its
// own stack, so a deep tree cannot exhaust the call stack.
class PageWalk {
 public:
  std::vector<SourcePage> walk(QPDFObjectHandle root) {
    if (!root.isDictionary()) {
      throw EngineError("The PDF has no page tree");
    }
    enterPagesNode(root, Inherited{});
    while (!stack_.empty()) {
      Level& level = stack_.back();
      if (level.next == level.kids.size()) {
        stack_.pop_back();
        continue;
      }
      QPDFObjectHandle kid = level.kids[level.next++];
      // Entering a node grows the stack, so the level's entries are copied first.
      const Inherited above = level.inherited;
      if (hasType(kid, "/Pages")) {
        enterPagesNode(kid, above);
      } else if (hasType(kid, "/Page")) {
        addPage(kid, above);
      }
    }
    return std::move(pages_);
  }
  // The Pages nodes the walk passed through.
  const std::set<QPDFObjGen>& nodes() const { return visited_; }

 private:
  struct Level {
    Inherited inherited;
    std::vector<QPDFObjectHandle> kids;
    std::size_t next = 0;
  };

  void enterPagesNode(QPDFObjectHandle node, const Inherited& above) {
    if (node.isIndirect() && !visited_.insert(node.getObjGen()).second) {
      throw EngineError("The PDF's page tree leads back to one of its own nodes (object " +
                        node.getObjGen().unparse(' ') + ")");
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray()) {
      stack_.push_back({inheritThrough(node, above), kids.getArrayAsVector(), 0});
    }
  }

  void addPage(QPDFObjectHandle page, const Inherited& above) {
    Inherited own = inheritThrough(page, above);
    pages_.push_back({static_cast<int>(pages_.size()) + 1, page, own.mediaBox, own.cropBox,
                      own.rotate, own.resources});
  }

  std::set<QPDFObjGen> visited_;
  std::vector<Level> stack_;
  std::vector<SourcePage> pages_;
};

bool isPageTreeNode(QPDFObjectHandle object) {
  return hasType(object, "/Page") || hasType(object, "/Pages");
}

// The objects reachable from some starting objects, with the references to pages and page tree
// nodes among them set to null.
class ReachableObjects {
 public:
  void add(QPDFObjectHandle object) {
    enter(object);
    while (!pending_.empty()) {
      QPDFObjectHandle node = pending_.back();
      pending_.pop_back();
      QPDFObjectHandle container = node.isStream() ? node.getDict() : node;
      if (container.isDictionary()) {
        for (const auto& [key, value] : container.getDictAsMap()) {
          if (isPageTreeNode(value)) {
            container.replaceKey(key, QPDFObjectHandle::newNull());
          } else {
            enter(value);
          }
        }
      } else if (container.isArray()) {
        for (int i = 0; i < container.getArrayNItems(); ++i) {
          QPDFObjectHandle item = container.getArrayItem(i);
          if (isPageTreeNode(item)) {
            container.setArrayItem(i, QPDFObjectHandle::newNull());
          } else {
            enter(item);
          }
        }
      }
    }
  }
  // Marks an object as reachable without looking into it.
  void keep(QPDFObjGen object) { found_.insert(object); }
  bool contains(QPDFObjGen object) const { return found_.count(object) > 0; }

 private:
  void enter(QPDFObjectHandle object) {
    if (object.isIndirect() && !found_.insert(object.getObjGen()).second) {
      return;
    }
    if (object.isDictionary() || object.isArray() || object.isStream()) {
      pending_.push_back(object);
    }
  }

  std::set<QPDFObjGen> found_;
  std::vector<QPDFObjectHandle> pending_;
};

// Adds what the page shows to `reachable`, cutting the references from there to pages and page
// tree nodes; marks the page unreadable when one of those objects cannot be read.
void reachFrom(SourcePage& page, ReachableObjects& reachable) {
  reachable.keep(page.dict.getObjGen());
  try {
    for (const char* key : {"/Contents", "/TrimBox", "/BleedBox", "/ArtBox"}) {
      reachable.add(page.dict.getKey(key));
    }
    for (const QPDFObjectHandle& value :
         {page.mediaBox, page.cropBox, page.rotate, page.resources}) {
      reachable.add(value);
    }
  } catch (const std::exception&) {
    page.readable = false;
  }
}

}  // namespace

void SourceDocument::keepOnlyWhatPagesShow() {
  if (std::exchange(emptied_, true)) {
    return;
  }
  ReachableObjects reachable;
  for (SourcePage& page : pages_) {
    reachFrom(page, reachable);
  }
  for (const QPDFObjGen& node : pageTreeNodes_) {
    reachable.keep(node);
  }
  std::map<QPDFObjGen, QPDFXRefEntry> xref = pdf_->getXRefTable();
  for (const auto& [object, entry] : xref) {
    // Objects stored in an object stream are read from it: the stream stays.
    if (entry.getType() == 2) {
      reachable.keep(QPDFObjGen(entry.getObjStreamNumber(), 0));
    }
  }
  for (const auto& [object, entry] : xref) {
    if (!reachable.contains(object)) {
      pdf_->replaceObject(object, QPDFObjectHandle::newNull());
    }
  }
}

UnreadablePdfError::UnreadablePdfError(Kind kind, std::string reason)
    : EngineError(kind == Kind::kNotAPdf ? "The file is not a PDF file"
                                         : "The file is damaged: " + reason),
      kind_(kind),
      reason_(std::move(reason)) {}

std::string UnreadablePdfError::messageFor(std::string_view fileName) const {
  return std::string(fileName) +
         (kind_ == Kind::kNotAPdf ? " is not a PDF file" : " is damaged: " + reason_);
}

namespace {

std::shared_ptr<QPDF> newQuietDocument() {
  std::shared_ptr<QPDF> pdf = QPDF::create();
  pdf->setSuppressWarnings(true);
  return pdf;
}

// Readers look for the header in the first 1024 bytes: anything before it is ignored.
constexpr std::size_t kHeaderWindow = 1024;

void requirePdfHeader(std::string_view start) {
  if (start.substr(0, kHeaderWindow).find("%PDF-") == std::string_view::npos) {
    throw UnreadablePdfError(UnreadablePdfError::Kind::kNotAPdf, "");
  }
}

// The first bytes of the file, where its header is; the file is read from its start again after.
std::string headerWindow(InputSource& file) {
  std::string start(kHeaderWindow, '\0');
  file.seek(0, SEEK_SET);
  start.resize(file.read(start.data(), start.size()));
  file.seek(0, SEEK_SET);
  return start;
}

// Runs qpdf's reading of the file; a file too damaged to repair fails with qpdf's reason, the
// name qpdf gives the file left out (the caller names it).
template <typename Read>
void readRepairing(Read read) {
  try {
    read();
  } catch (const QPDFExc& error) {
    if (error.getErrorCode() != qpdf_e_damaged_pdf) {
      throw;
    }
    throw UnreadablePdfError(UnreadablePdfError::Kind::kDamaged, error.getMessageDetail());
  }
}

}  // namespace

SourceDocument::SourceDocument(SharedBytes bytes)
    : bytes_(std::move(bytes)), pdf_(newQuietDocument()) {
  const char* data = reinterpret_cast<const char*>(bytes_->data());
  requirePdfHeader(std::string_view(data, bytes_->size()));
  readRepairing([&] { pdf_->processMemoryFile("source PDF", data, bytes_->size()); });
  walkPages();
}

SourceDocument::SourceDocument(std::shared_ptr<InputSource> file) : pdf_(newQuietDocument()) {
  requirePdfHeader(headerWindow(*file));
  readRepairing([&] { pdf_->processInputSource(std::move(file)); });
  walkPages();
}

void SourceDocument::walkPages() {
  // qpdf opens a file encrypted with an empty user password without complaint; the trailer's
  // /Encrypt still marks it, and such files are refused like any other encrypted one.
  if (pdf_->getTrailer().hasKey("/Encrypt")) {
    throw EngineError("The PDF is encrypted; encrypted PDFs cannot be imposed");
  }
  PageWalk walk;
  pages_ = walk.walk(pdf_->getRoot().getKey("/Pages"));
  pageTreeNodes_ = walk.nodes();
}

int countPages(const SharedBytes& pdf) {
  return static_cast<int>(SourceDocument(pdf).pages().size());
}

namespace {

constexpr double kSameSizeTolerancePt = 1;

std::optional<Size> shownSize(const SourcePage& page) {
  try {
    return displayedSize({getCropBox(page), getRotation(page)});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool sameSize(Size a, Size b) {
  return std::abs(a.width - b.width) <= kSameSizeTolerancePt &&
         std::abs(a.height - b.height) <= kSameSizeTolerancePt;
}

}  // namespace

PageCount countPagesAndSizes(const SharedBytes& pdf) {
  return SourceDocument(pdf).pageCount();
}

PageCount SourceDocument::pageCount() const {
  PageCount count{static_cast<int>(pages_.size()), false};
  std::optional<Size> first;
  for (const SourcePage& page : pages_) {
    const std::optional<Size> size = shownSize(page);
    if (!size) {
      continue;
    }
    if (!first) {
      first = size;
    } else if (!sameSize(*first, *size)) {
      count.mixedSizes = true;
      break;
    }
  }
  return count;
}

}  // namespace plicora
