// FLATE compression (zlib format, as PDF's /FlateDecode filter reads it) of whole buffers, and
// the joining of texts and already compressed streams into one compressed stream.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct libdeflate_compressor;

namespace plicora {

class FlateCompressor {
 public:
  FlateCompressor();

  // The data compressed as a zlib stream; any data, the empty text included, compresses.
  std::string compress(std::string_view data);

 private:
  struct Free {
    void operator()(libdeflate_compressor* compressor) const;
  };
  std::unique_ptr<libdeflate_compressor, Free> compressor_;
};

// Builds one zlib stream whose decompressed data are texts and the decompressed data of other
// zlib streams, in the order appended, without compressing anything again: a deflate stream is
// a sequence of blocks, so the blocks of each appended stream are copied bit for bit (its last
// block no longer marked as the last one), and the texts go between them as stored blocks.
// One join serves any number of streams in turn.
class FlateJoin {
 public:
  FlateJoin();

  void appendText(std::string_view text);
  // Appends the decompressed data of a complete zlib stream (bytes after its end are ignored).
  // The whole stream is decompressed once to find where its blocks lie and to check it. Returns
  // false, appending nothing, for a stream that is damaged, cut short, fails its checksum or
  // needs a preset dictionary: such a stream has to be decoded by a more forgiving reader.
  bool appendCompressed(std::string_view stream);
  // The joined stream; the join starts again, empty.
  std::string finish();
  // Drops everything appended since the last start.
  void restart();

 private:
  struct BlockExtent;
  struct InflateEnd {
    void operator()(z_stream* inflater) const;
  };
  bool findBlocks(std::string_view stream, BlockExtent& extent);
  // Writes the pending text as stored blocks, which end on a byte boundary.
  void writePendingText(bool last);
  void writeBits(unsigned value, int count);

  std::unique_ptr<z_stream, InflateEnd> inflater_;
  std::unique_ptr<unsigned char[]> scratch_;
  std::string joined_;
  std::size_t bitLength_ = 0;  // bits of joined_ in use; the rest of its last byte is zero
  std::string pending_;
  uLong checksum_ = 0;
};

}  // namespace plicora
