// Decompressing and re-encoding a list before it is read: lists are saved by shells that
// write UTF-16 (Windows PowerShell's ">") and published compressed.
#include "fileinfo/digest_list_decoding.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <new>
#include <string_view>

#include "platform/unicode_codec.h"

namespace tessaly {

namespace {

constexpr std::string_view kGzipMagic = "\x1F\x8B";

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::string ByteCount(std::uint64_t bytes) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  return std::to_string(bytes) + " bytes";
}

bool Gunzip(std::string& content, std::string& problem, std::uint64_t mostBytes) {
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip wrapper, and no other.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    problem = "cannot start decompressing the gzip stream";
    return false;
  }
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string text;
  std::string piece(kPiece, '\0');
  const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
  std::size_t taken = 0;
  bool ended = false;
  for (;;) {
    const std::size_t offered = std::min<std::size_t>(content.size() - taken, UINT_MAX);
    stream.next_in = const_cast<unsigned char*>(bytes + taken);
    stream.avail_in = static_cast<uInt>(offered);
    stream.next_out = reinterpret_cast<unsigned char*>(piece.data());
    stream.avail_out = static_cast<uInt>(kPiece);
    const int result = inflate(&stream, Z_NO_FLUSH);
    taken += offered - stream.avail_in;
    const std::size_t produced = kPiece - stream.avail_out;
    if (text.size() + produced > mostBytes) {
      problem = "decompresses to more than " + ByteCount(mostBytes) +
                ", more than a digest list is read to";
      break;
    }
    if (text.size() + produced > text.capacity()) {
      // Grown as append would, but never past the bound: a list near it must not ask for
      // twice the memory.
      text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
          std::max(2 * text.capacity(), text.size() + produced), mostBytes)));
    }
    text.append(piece, 0, produced);
    if (result == Z_STREAM_END) {
      if (taken == content.size()) {
        ended = true;
        break;
      }
      // Another member, as `cat a.gz b.gz` makes.
      if (!StartsWith(std::string_view(content).substr(taken), kGzipMagic)) {
        problem = "a gzip stream followed by data that is not one";
        break;
      }
      inflateReset(&stream);
      continue;
    }
    if (result == Z_BUF_ERROR && taken == content.size()) {
      problem = "a gzip stream that ends early";
      break;
    }
    if (result != Z_OK) {
      // zlib's messages are its own fixed texts.
      problem = std::string("a gzip stream that cannot be decompressed (") +
                (stream.msg != nullptr ? stream.msg : "error " + std::to_string(result)) + ")";
      break;
    }
  }
  inflateEnd(&stream);
  if (!ended) return false;
  content = std::move(text);
  return true;
}

enum class ByteOrder { None, LittleEndian, BigEndian };

// ASCII in UTF-16 leaves a zero in the high byte of nearly every unit, and in the low byte of
// almost none; any other text has no such pattern.
ByteOrder Utf16Order(std::string_view bytes, bool& byteOrderMark) {
  byteOrderMark = true;
  if (StartsWith(bytes, "\xFF\xFE")) return ByteOrder::LittleEndian;
  if (StartsWith(bytes, "\xFE\xFF")) return ByteOrder::BigEndian;
  byteOrderMark = false;
  const std::string_view sample = bytes.substr(0, 4096);
  const std::size_t units = sample.size() / 2;
  std::size_t zerosFirst = 0, zerosSecond = 0;
  for (std::size_t i = 0; i < units; ++i) {
    zerosFirst += sample[2 * i] == '\0';
    zerosSecond += sample[2 * i + 1] == '\0';
  }
  if (units == 0) return ByteOrder::None;
  if (zerosSecond * 2 >= units && zerosFirst * 10 <= zerosSecond) return ByteOrder::LittleEndian;
  if (zerosFirst * 2 >= units && zerosSecond * 10 <= zerosFirst) return ByteOrder::BigEndian;
  return ByteOrder::None;
}

bool FromUtf16(std::string& content, ByteOrder order, bool byteOrderMark, std::string& problem) {
  if (content.size() % 2 != 0) {
    problem = "UTF-16 text that ends in the middle of a character";
    return false;
  }
  const std::size_t first = byteOrderMark ? 2 : 0;
  std::u16string units((content.size() - first) / 2, u'\0');
  const auto* bytes = reinterpret_cast<const unsigned char*>(content.data()) + first;
  const int high = order == ByteOrder::BigEndian ? 0 : 1;
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>((bytes[2 * i + high] << 8) | bytes[2 * i + 1 - high]);
  }
  content = platform::Utf16ToUtf8(units, platform::LoneSurrogates::Replace);
  return true;
}

// What a file that is no text is, where its first bytes tell: archives a list may come in.
std::string_view CompressedKind(std::string_view bytes) {
  if (StartsWith(bytes, "PK\x03\x04")) return "a zip archive";
  if (StartsWith(bytes, std::string_view("\xFD"
                                         "7zXZ\0",
                                         6)))
    return "an xz stream";
  if (StartsWith(bytes, "BZh") && bytes.size() > 4 && bytes.substr(4, 6) == "1AY&SY") {
    return "a bzip2 stream";
  }
  if (StartsWith(bytes, "\x28\xB5\x2F\xFD")) return "a zstd stream";
  if (StartsWith(bytes, "7z\xBC\xAF\x27\x1C")) return "a 7z archive";
  return {};
}

// Control characters other than the blanks and line ends (NUL among them). Counted 64 bytes at
// a time, each into a byte: a loop of fixed length whose result fits a byte is one the
// compiler turns into vector instructions at the usual optimisation, so that a list of a
// gigabyte costs a fraction of a second here.
std::size_t ControlCount(const unsigned char* bytes, std::size_t size) {
  const auto control = [](unsigned char byte) {
    return static_cast<unsigned char>(
        ((byte < 0x20) & (static_cast<unsigned char>(byte - '\t') > '\r' - '\t')) | (byte == 0x7F));
  };
  std::size_t count = 0;
  std::size_t at = 0;
  for (; at + 64 <= size; at += 64) {
    unsigned char inRun = 0;
    for (std::size_t i = 0; i < 64; ++i) inRun += control(bytes[at + i]);
    count += inRun;
  }
  for (; at < size; ++at) count += control(bytes[at]);
  return count;
}

// Text has few control characters; compressed data, programs and pictures have many. Blocks
// are judged one by one, so that text with binary data after it is refused too. NUL counts
// against the text, yet a list of NUL-separated records (a checksum tool's -z) holds at most
// one in 36 bytes.
bool LooksBinary(std::string_view text) {
  constexpr std::size_t kBlock = 64 * 1024;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    const std::size_t size = std::min(kBlock, text.size() - at);
    if (ControlCount(bytes + at, size) * 20 > size) return true;
  }
  return false;
}

}  // namespace

bool DecodeDigestList(std::string& content, std::string& problem,
                      std::uint64_t mostDecompressedBytes) {
  try {
    if (StartsWith(content, kGzipMagic) && !Gunzip(content, problem, mostDecompressedBytes)) {
      return false;
    }
    if (const std::string_view kind = CompressedKind(content); !kind.empty()) {
      problem = "looks like " + std::string(kind) +
                ", not a digest list (of compressed lists, only gzip ones are read)";
      return false;
    }
    bool byteOrderMark = false;
    if (const ByteOrder order = Utf16Order(content, byteOrderMark); order != ByteOrder::None) {
      if (!FromUtf16(content, order, byteOrderMark, problem)) return false;
    }
  } catch (const std::bad_alloc&) {
    problem = "too large to decode in the memory there is";
    return false;
  }
  if (LooksBinary(content)) {
    problem = "looks like binary data, not a digest list";
    return false;
  }
  return true;
}

}  // namespace tessaly
