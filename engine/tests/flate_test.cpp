// Flate compression, and compressed streams joined without being compressed again.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "flate.h"

namespace plicora {
namespace {

// The data compressed by zlib with that level and strategy.
std::string zlibCompressed(const std::string& data, int level, int strategy = Z_DEFAULT_STRATEGY) {
  // The zeroed z_stream makes zlib use its own allocators. A window of 15 bits asks for the zlib
  // header and the closing Adler-32 checksum, not a bare deflate stream.
  z_stream deflater{};
  EXPECT_EQ(deflateInit2(&deflater, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
  // deflateBound gives the most that a single finishing call can need, which is why one deflate
  // call below must reach Z_STREAM_END. The string is cut to the real length afterwards.
  std::string compressed(deflateBound(&deflater, data.size()), '\0');
  deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  deflater.avail_in = static_cast<uInt>(data.size());
  deflater.next_out = reinterpret_cast<Bytef*>(compressed.data());
  deflater.avail_out = static_cast<uInt>(compressed.size());
  EXPECT_EQ(deflate(&deflater, Z_FINISH), Z_STREAM_END);
  compressed.resize(deflater.total_out);
  deflateEnd(&deflater);
  return compressed;
}

// The stream decompressed by zlib, which also checks its checksum; "damaged" when it fails.
std::string decompressed(const std::string& stream) {
  z_stream inflater{};
  EXPECT_EQ(inflateInit(&inflater), Z_OK);
  inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflater.avail_in = static_cast<uInt>(stream.size());
  std::string data;
  int result = Z_OK;
  // Runs until the stream ends or zlib reports an error. A stream cut short also stops it: once no
  // progress is possible, inflate returns Z_BUF_ERROR and the result is "damaged".
  while (result == Z_OK) {
    char block[4096];
    inflater.next_out = reinterpret_cast<Bytef*>(block);
    inflater.avail_out = sizeof block;
    result = inflate(&inflater, Z_NO_FLUSH);
    // avail_out is the room left over, so with 96 bytes left 4000 are taken. The last block is
    // usually a partial one.
    data.append(block, sizeof block - inflater.avail_out);
  }
  inflateEnd(&inflater);
  return result == Z_STREAM_END ? data : "damaged";
}

// Page-like content of about `lines` lines: repetitive enough to compress, varied enough to
// need several blocks when long.
std::string content(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "BT /F1 " + std::to_string(i % 13 + 8) + " Tf " + std::to_string(i * 7919 % 600) + " " +
            std::to_string(i * 104729 % 800) + " Td (line " + std::to_string(i) + ") Tj ET\n";
  }
  return text;
}

TEST(FlateCompressor, CompressesToAZlibStreamOfTheData) {
  FlateCompressor flate;
  // One compressor handles all three inputs, the empty one first, so nothing left from one run may
  // leak into the next.
  for (const std::string& data : {std::string(), std::string("q\n0 g\nQ\n"), content(5000)}) {
    EXPECT_EQ(decompressed(flate.compress(data)), data);
  }
  // The round trip would also succeed if the data were merely stored, so the size is checked
  // separately.
  EXPECT_LT(flate.compress(content(5000)).size(), content(5000).size() / 4);
}

TEST(FlateJoin, JoinsTextsAndStreamsOfEveryBlockKind) {
  // Stored blocks, fixed codes, dynamic codes, codes for literals only, runs, and the
  // compressor's own output; empty, short and long data (the long ones span many blocks).
  struct Kind {
    const char* name;
    int level;
    int strategy;
  };
  // Level 0 stores, Z_FIXED rules out dynamic codes, Z_HUFFMAN_ONLY finds no matches, and Z_RLE
  // matches only at distance one.
  const Kind kinds[] = {{"stored", 0, Z_DEFAULT_STRATEGY},
                        {"fixed", 6, Z_FIXED},
                        {"dynamic", 9, Z_DEFAULT_STRATEGY},
                        {"literals", 6, Z_HUFFMAN_ONLY},
                        {"runs", 6, Z_RLE}};
  FlateCompressor flate;
  // The same join serves all 20 combinations, so each finish must leave it empty and ready for the
  // next.
  FlateJoin join;
  for (const Kind& kind : kinds) {
    for (int lines : {0, 1, 40, 20000}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(lines) + " lines");
      std::string first = content(lines);
      // Gives 3, 3, 23 and 10003 lines for the four lengths: never empty, and never as long as the
      // first stream.
      std::string second = content(lines / 2 + 3);
      join.appendText("q\n");
      ASSERT_TRUE(join.appendCompressed(zlibCompressed(first, kind.level, kind.strategy)));
      join.appendText("\n");
      ASSERT_TRUE(join.appendCompressed(flate.compress(second)));
      join.appendText("\nQ\n");
      // Decompressing also verifies the checksum, so the join must have produced one that covers
      // the texts and both streams in order.
      EXPECT_EQ(decompressed(join.finish()), "q\n" + first + "\n" + second + "\nQ\n");
    }
  }
}

TEST(FlateJoin, StreamsFollowEachOtherAndLongTextsSpanStoredBlocks) {
  // A stored block holds at most 65535 bytes, so storing this text takes at least three: 65535,
  // 65535 and 18930.
  std::string text(150000, 'x');
  FlateJoin join;
  ASSERT_TRUE(join.appendCompressed(zlibCompressed(content(30), 9)));
  ASSERT_TRUE(join.appendCompressed(zlibCompressed(content(7), 1)));
  join.appendText(text);
  EXPECT_EQ(decompressed(join.finish()), content(30) + content(7) + text);
  // A second finish yields a valid stream of no data, not a repeat of the first and not "damaged".
  EXPECT_EQ(decompressed(join.finish()), "");
}

TEST(FlateJoin, RefusesADamagedStreamAndKeepsWhatCameBefore) {
  std::string good = zlibCompressed(content(200), 6);
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x55;
  std::string badChecksum = good;
  // The last byte belongs to the Adler-32 checksum. The data still decode in full, so only
  // comparing the checksum reveals the change.
  badChecksum.back() ^= 1;
  z_stream withDictionary{};
  deflateInit(&withDictionary, 6);
  // The dictionary has to be set after initialising and before the first deflate call. The
  // stream's header then declares it, and the data cannot be decoded without it.
  deflateSetDictionary(&withDictionary, reinterpret_cast<const Bytef*>("BT ET"), 5);
  char dictionaryStream[256];
  withDictionary.next_in = reinterpret_cast<Bytef*>(const_cast<char*>("BT ET BT ET"));
  withDictionary.avail_in = 11;
  withDictionary.next_out = reinterpret_cast<Bytef*>(dictionaryStream);
  withDictionary.avail_out = sizeof dictionaryStream;
  deflate(&withDictionary, Z_FINISH);
  std::string needsDictionary(dictionaryStream, withDictionary.total_out);
  deflateEnd(&withDictionary);

  // Dropping four bytes removes just the checksum and leaves the compressed data whole, whereas
  // "cut short" ends in the middle of the data.
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"not Flate", "0 0 1 rg 0 0 10 10 re f"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"without its checksum", good.substr(0, good.size() - 4)},
      {"a changed byte", flipped},
      {"a wrong checksum", badChecksum},
      {"a preset dictionary", needsDictionary},
  };
  FlateJoin join;
  for (const auto& [what, stream] : damaged) {
    SCOPED_TRACE(what);
    join.appendText("q\n");
    EXPECT_FALSE(join.appendCompressed(stream));
    join.appendText("Q\n");
    // Half of a cut stream may decode before the fault shows. None of that may remain: the texts
    // on either side must meet directly, and the join must be usable for the next case.
    EXPECT_EQ(decompressed(join.finish()), "q\nQ\n");
  }
}

TEST(FlateJoin, IgnoresBytesAfterTheStreamAndStartsAgainWhenAsked) {
  FlateJoin join;
  join.appendText("dropped");
  join.restart();
  // Bytes after the checksum, such as a line end and the keyword that closes a PDF stream, must
  // neither cause a refusal nor reach the output.
  ASSERT_TRUE(join.appendCompressed(zlibCompressed("0 g", 6) + "\r\nendstream"));
  EXPECT_EQ(decompressed(join.finish()), "0 g");
}

}  // namespace
}  // namespace plicora
