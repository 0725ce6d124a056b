/*
 * Writes the catalog's print settings, with the duplex mode turned into its PDF name.
 */
#include "print_preferences.h"

namespace plicora {
namespace {

const char* duplexName(Duplex duplex) {
  switch (duplex) {
    case Duplex::kFlipShortEdge:
      return "/DuplexFlipShortEdge";
    case Duplex::kFlipLongEdge:
      return "/DuplexFlipLongEdge";
    case Duplex::kSimplex:
      break;
  }
  return "/Simplex";
}

}  // namespace

void setPrintPreferences(QPDF& pdf, Duplex duplex) {
  // Replaces the whole dictionary: preferences set earlier are dropped, and the last call decides
  // the duplex mode.
  pdf.getRoot().replaceKey("/ViewerPreferences",
                           QPDFObjectHandle::newDictionary({
                               {"/PrintScaling", QPDFObjectHandle::newName("/None")},
                               {"/Duplex", QPDFObjectHandle::newName(duplexName(duplex))},
                           }));
}

}  // namespace plicora
