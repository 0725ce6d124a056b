// Feeds arbitrary bytes to page counting and to a booklet with most of its options. Any error
// the engine reports is fine; a crash, a hang or a sanitizer report is not.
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
  return 0;
}
