// Writes one digest list of every form the reader knows into FOLDER, one file each, as the
// seeds of the list fuzzer: digest_list_seeds FOLDER
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kMd5 = "900150983cd24fb0d6963f7d28e17f72";
const std::string kSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
const std::string kSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kSha512 = std::string(64, 'd') + std::string(64, 'e');

std::string Nul(const std::string& text) { return text + std::string(1, '\0'); }

std::string Gzip(const std::string& text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::string packed(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  packed.resize(done ? stream.total_out : 0);
  deflateEnd(&stream);
  return packed;
}

// ASCII text as UTF-16, with the byte order mark or without.
std::string Utf16(const std::string& text, bool bigEndian, bool byteOrderMark) {
  std::string bytes = byteOrderMark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char c : text) {
    bytes += bigEndian ? '\0' : c;
    bytes += bigEndian ? c : '\0';
  }
  return bytes;
}

std::string Indicator(const std::string& id, const std::string& pattern) {
  return "{\"type\": \"indicator\", \"id\": \"" + id + "\", \"name\": \"" + id +
         "\", \"pattern_type\": \"stix\", \"pattern\": \"" + pattern + "\"}";
}

std::vector<std::pair<std::string, std::string>> Seeds() {
  const std::string checksums =
      kSha256 + "  /usr/bin/abc\n" + kMd5 + " *abc.bin\n\\" + kSha1 + "  a\\nname\n";
  const std::string bundle =
      "{\"type\": \"bundle\", \"id\": \"bundle--1\", \"objects\": [" +
      Indicator("indicator--a", "[file:hashes.'SHA-256' = '" + kSha256 +
                                    "' OR file:hashes.MD5 IN ('" + kMd5 + "', '" + kMd5 +
                                    "')] AND [file:hashes.SHA1 != '" + kSha1 + "']") +
      "," + Indicator("indicator--b", "[file:hashes.'SHA-512' = '" + kSha512 + "']") + "," +
      Indicator("indicator--c", "[file:hashes.SSDEEP = '3:a:b' OR file:name LIKE 'x%']") + "]}";
  return {
      {"checksums.txt", checksums},
      {"checksums-z.txt", Nul(kSha256 + "  two\nlines") + Nul(kMd5 + "  b")},
      {"bsd-tags.txt", "SHA256 (dir/a b.exe) = " + kSha256 + "\nMD5(x)= " + kMd5 +
                           "\n\\SHA512 (back\\\\slash) = " + kSha512 + "\n"},
      {"hashdeep.txt",
       "%%%% HASHDEEP-1.0\n%%%% size,md5,sha256,filename\n## Invoked from: /\n"
       "## $ hashdeep -r .\n##\n3," +
           kMd5 + "," + kSha256 + ",./a,b.txt\n"},
      {"described.txt", "\xEF\xBB\xBF" + kSha256 + ";Dropper, stage 2\r\n" + kMd5 + ",\r\n"},
      {"columns.csv",
       "# exported\n\"first_seen\",\"sha256_hash\",\"md5_hash\",\"signature\"\n"
       "\"2026-01-01\",\"" +
           kSha256 + "\",\"" + kMd5 + "\",\"Agent, \"\"T\"\"\"\n"},
      {"columns.tsv", "Name\tSHA-1\tsha-512\nabc.exe\t" + kSha1 + "\t" + kSha512 + "\n"},
      {"feed-dump.csv",
       "#####\n# Full data dump\n#\n# \"first_seen_utc\", \"sha256_hash\", "
       "\"md5_hash\", \"file_name\", \"signature\"\n\"2026-11-30 10:00:00\", \"" +
           kSha256 + "\", \"" + kMd5 + "\", \"invoice.exe\", \"Loader\"\n# Number of entries: 1\n"},
      {"typed-ioc.csv",
       "# \"ioc_id\",\"ioc_value\",\"ioc_type\",\"malware_printable\"\n"
       "\"1\", \"192.0.2.7:443\", \"ip:port\", \"Agent\"\n\"2\", \"" +
           kSha256 + "\", \"sha256_hash\", \"Agent\"\n"},
      {"typed-attributes.csv", "uuid,category,type,value,comment\nu1,Payload,md5," + kMd5 +
                                   ",dropper\nu2,Network,ip-dst,192.0.2.8,\nu3,Payload,"
                                   "filename|sha256,invoice.exe|" +
                                   kSha256 + ",\nu4,Payload,sha512," + kSha512 + ",\n"},
      {"typed-pulse.csv", "Indicator type,Indicator,Description\r\nFileHash-SHA1," + kSha1 +
                              ",Loader\r\ndomain,evil.example,\r\n"},
      {"bundle.json", bundle},
      // A value far past any digest's length, as a hostile bundle may hold.
      {"bundle-long-value.json",
       Indicator("indicator--long", "[file:hashes.MD5 = '" + std::string(100000, 'a') + "']")},
      {"powershell.txt", Utf16(kMd5 + ";dropper\r\n" + kSha1 + "\r\n", false, true)},
      {"utf16be.txt", Utf16(checksums, true, false)},
      {"checksums.txt.gz", Gzip(checksums)},
      {"bundle.json.gz", Gzip(bundle)},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: digest_list_seeds FOLDER\n");
    return 2;
  }
  int written = 0;
  for (const auto& [name, text] : Seeds()) {
    const std::string path = std::string(argv[1]) + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (text.empty() || !out) {
      std::fprintf(stderr, "digest_list_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("digest_list_seeds: %d lists\n", written);
  return 0;
}
