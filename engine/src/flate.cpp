#include "flate.h"

#include <libdeflate.h>

#include <algorithm>
#include <new>

namespace plicora {
namespace {

// libdeflate's level 6 compresses as tightly as zlib's default level, at a fraction of its time.
constexpr int kCompressionLevel = 6;

// A zlib header: deflate with a 32 KiB window, no preset dictionary; the two bytes read as a
// big-endian number are a multiple of 31, as the format asks.
constexpr unsigned char kZlibHeader[] = {0x78, 0x01};
constexpr std::size_t kHeaderBits = 16;
// Stored blocks hold at most 65,535 bytes each.
constexpr std::size_t kLargestStoredBlock = 65535;
// The decompressed data are only checked, never kept: they pass through this much room.
constexpr std::size_t kScratchSize = 1 << 16;

}  // namespace

void FlateCompressor::Free::operator()(libdeflate_compressor* compressor) const {
  libdeflate_free_compressor(compressor);
}

FlateCompressor::FlateCompressor() : compressor_(libdeflate_alloc_compressor(kCompressionLevel)) {
  if (!compressor_) {
    throw std::bad_alloc();
  }
}

std::string FlateCompressor::compress(std::string_view data) {
  std::string compressed(libdeflate_zlib_compress_bound(compressor_.get(), data.size()), '\0');
  std::size_t size = libdeflate_zlib_compress(compressor_.get(), data.data(), data.size(),
                                              compressed.data(), compressed.size());
  compressed.resize(size);
  return compressed;
}

// Where an appended stream's blocks lie, in bits from the start of the stream (bits count from
// the lowest bit of each byte, as deflate packs them).
struct FlateJoin::BlockExtent {
  std::size_t lastBlockStart = 0;  // the header of the last block, whose first bit marks it
  std::size_t end = 0;             // just after the last block
  uLong checksum = 0;              // Adler-32 of the decompressed data
  std::size_t length = 0;          // bytes of decompressed data
};

void FlateJoin::InflateEnd::operator()(z_stream* inflater) const {
  inflateEnd(inflater);
  delete inflater;
}

FlateJoin::FlateJoin() : scratch_(new unsigned char[kScratchSize]) {
  auto inflater = std::make_unique<z_stream>();
  if (inflateInit(inflater.get()) != Z_OK) {
    throw std::bad_alloc();
  }
  inflater_.reset(inflater.release());
  restart();
}

void FlateJoin::restart() {
  joined_.assign(reinterpret_cast<const char*>(kZlibHeader), sizeof kZlibHeader);
  bitLength_ = kHeaderBits;
  pending_.clear();
  checksum_ = adler32(0, nullptr, 0);
}

void FlateJoin::appendText(std::string_view text) {
  pending_ += text;
  checksum_ = adler32_z(checksum_, reinterpret_cast<const Bytef*>(text.data()), text.size());
}

// zlib's inflate, asked to stop at block boundaries (Z_BLOCK), reports each one in data_type:
// bit 7 set at a boundary, bit 6 once the last block has begun, and the low three bits the
// number of bits of the last byte read that belong to what follows.
bool FlateJoin::findBlocks(std::string_view stream, BlockExtent& extent) {
  if (stream.size() > UINT32_MAX || inflateReset(inflater_.get()) != Z_OK) {
    return false;
  }
  z_stream& inflater = *inflater_;
  const auto* start = reinterpret_cast<const Bytef*>(stream.data());
  inflater.next_in = const_cast<Bytef*>(start);
  inflater.avail_in = static_cast<uInt>(stream.size());
  std::size_t firstBlockStart = 0;
  for (;;) {
    inflater.next_out = scratch_.get();
    inflater.avail_out = kScratchSize;
    int result = inflate(&inflater, Z_BLOCK);
    if (result == Z_STREAM_END) {
      break;
    }
    if (result != Z_OK) {
      return false;
    }
    if (inflater.data_type & 128) {
      std::size_t boundary = (inflater.next_in - start) * 8 - (inflater.data_type & 7);
      if (inflater.data_type & 64) {
        extent.end = boundary;
      } else {
        extent.lastBlockStart = boundary;
        firstBlockStart = firstBlockStart == 0 ? boundary : firstBlockStart;
      }
    }
  }
  extent.checksum = inflater.adler;
  extent.length = inflater.total_out;
  // The first block follows the two header bytes (a stream that needs a preset dictionary has
  // failed above), and the last block ends after it began.
  return firstBlockStart == kHeaderBits && extent.end > extent.lastBlockStart;
}

bool FlateJoin::appendCompressed(std::string_view stream) {
  BlockExtent extent;
  if (!findBlocks(stream, extent)) {
    return false;
  }
  writePendingText(false);
  const std::size_t byteStart = joined_.size();
  const std::size_t bits = extent.end - kHeaderBits;
  joined_.append(stream.substr(kHeaderBits / 8, (bits + 7) / 8));
  std::size_t lastBlockBit = extent.lastBlockStart - kHeaderBits;
  joined_[byteStart + lastBlockBit / 8] &= static_cast<char>(~(1u << (lastBlockBit % 8)));
  if (bits % 8 != 0) {
    joined_.back() &= static_cast<char>((1u << (bits % 8)) - 1);
  }
  bitLength_ = byteStart * 8 + bits;
  checksum_ = adler32_combine(checksum_, extent.checksum, static_cast<z_off_t>(extent.length));
  return true;
}

void FlateJoin::writeBits(unsigned value, int count) {
  for (int i = 0; i < count; ++i, ++bitLength_) {
    if (bitLength_ % 8 == 0) {
      joined_ += '\0';
    }
    joined_.back() |= static_cast<char>(((value >> i) & 1u) << (bitLength_ % 8));
  }
}

// A stored block: the last-block bit, the type 00, padding to the next byte, the length and its
// complement as little-endian 16-bit numbers, then the bytes themselves.
void FlateJoin::writePendingText(bool last) {
  std::string_view text = pending_;
  do {
    std::string_view piece = text.substr(0, kLargestStoredBlock);
    text.remove_prefix(piece.size());
    writeBits(last && text.empty() ? 1 : 0, 3);
    bitLength_ = joined_.size() * 8;
    unsigned length = static_cast<unsigned>(piece.size());
    for (unsigned number : {length, ~length & 0xFFFFu}) {
      joined_ += static_cast<char>(number & 0xFF);
      joined_ += static_cast<char>(number >> 8);
    }
    joined_ += piece;
    bitLength_ = joined_.size() * 8;
  } while (!text.empty());
  pending_.clear();
}

// The stream ends with the Adler-32 checksum of all its decompressed data, big-endian.
std::string FlateJoin::finish() {
  writePendingText(true);
  for (int shift = 24; shift >= 0; shift -= 8) {
    joined_ += static_cast<char>((checksum_ >> shift) & 0xFF);
  }
  std::string joined = std::move(joined_);
  restart();
  return joined;
}

}  // namespace plicora
