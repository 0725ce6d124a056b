// Feeds arbitrary bytes to page counting, to a booklet with most of its options, and to the
// N-up grid, cut and stack, page numbering and margin cropping. Any error the engine reports is fine; a crash,
// a hang or a sanitizer report is not.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "plicora/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plicora::SharedBytes pdf = plicora::shareBytes(plicora::Bytes(data, data + size));
  try {
    plicora::countPages(pdf);
  } catch (const std::exception&) {
  }
  try {
    plicora::imposeBooklet(pdf, {.paper = "a5",
                                 .signaturePages = 8,
                                 .creepPt = 0.5,
                                 .gutterPt = 4,
                                 .flipBacks = true,
                                 .prependBlank = true,
                                 .cropMarks = true,
                                 .mirror = true,
                                 .sourceBox = "trim"});
  } catch (const std::exception&) {
  }
  try {
    plicora::imposeNUp(pdf, {.paper = "a4",
                             .cols = 3,
                             .rows = 2,
                             .direction = "downThenAcross",
                             .scale = std::string("noScale"),
                             .cellBorderPt = 1,
                             .cropMarks = true,
                             .mirror = true,
                             .sourceBox = "bleed"});
  } catch (const std::exception&) {
  }
  try {
    plicora::CutStackOptions cutting;
    cutting.paper = "letter";
    cutting.cols = 2;
    cutting.rows = 2;
    cutting.doubleSided = true;
    cutting.cutMarks = true;
    cutting.marginPt = 18;
    cutting.gapPt = 6;
    plicora::imposeCutStack(pdf, cutting);
  } catch (const std::exception&) {
  }
  try {
    plicora::numberPages(pdf, {.position = "topOuter",
                               .skipFirst = 1,
                               .format = "\u00a9 {n}/{total}",
                               .colorRGBA = {1, 0, 0, 0.5}});
  } catch (const std::exception&) {
  }
  try {
    plicora::cropMargins(pdf, 18);
  } catch (const std::exception&) {
  }
  return 0;
}
