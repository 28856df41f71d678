#include "fileinfo/content_rules_yara.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yara.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <utility>

#include "platform/file_descriptor.h"
#include "platform/file_reading_record.h"
#include "platform/read_failure.h"
#include "platform/read_guard.h"

namespace tessaly {

namespace {

// The names rule sets written for the common sweep tools expect to find defined.
constexpr std::array<const char*, 5> kExternalNames = {"filename", "filepath", "extension",
                                                       "filetype", "owner"};
// A file up to this size is read into a buffer of the worker's own and scanned there: one read
// costs less than the library's mapping and unmapping of each file, and the same reading feeds
// the digests of a combined sweep. The buffer stays with the thread, so memory stays bounded by
// it per worker; a larger file is mapped.
constexpr std::uint64_t kOneReadingLimit = 16 * 1048576;
// The file's first bytes, for its short type.
constexpr std::size_t kFrontSize = 16;
constexpr std::size_t kFeedPiece = 1048576;
// The modules of the library that parse a file as a format of theirs, and how such a file
// begins: a file that begins otherwise they leave at its first bytes.
struct ParsedFormat {
  std::string_view module;
  std::string_view front;
};
constexpr ParsedFormat kParsedFormats[] = {{"pe", "MZ"},
                                           {"dotnet", "MZ"},
                                           {"elf",
                                            "\x7f"
                                            "ELF"}};
// The modules that only compute over bytes a rule names (with their bounds checked) or over
// values: they parse no file.
constexpr std::string_view kComputingModules[] = {"math", "hash", "time", "string", "console"};
// Compiled rules begin with it; a source never does, as it is no rule's beginning.
constexpr std::string_view kCompiledMagic = "YARA";

void StartLibrary() {
  static std::once_flag started;
  // Never finished again: scanners of worker threads may still be let go at the process's end.
  std::call_once(started, [] { yr_initialize(); });
}

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string SystemReason(int error) { return std::strerror(error); }

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Stem(const std::string& path) {
  std::string name = BaseName(path);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  return name;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// What the last part of a name after its last dot is, lower case; empty where there is none.
std::string Extension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return {};
  return LowerAscii(name.substr(dot + 1));
}

bool IsRulesSourceName(const std::string& name) {
  const std::string extension = Extension(name);
  return extension == "yar" || extension == "yara";
}

// One rules file given on the command line or found in a given folder.
struct RulesFile {
  std::string path;
  std::string ruleNamespace;
};

// The .yar and .yara files of a folder, by name, each its own namespace.
bool FolderRulesFiles(const std::string& folder, std::vector<RulesFile>& files,
                      std::string& error) {
  DIR* listing = opendir(folder.c_str());
  if (!listing) {
    error = "cannot read rules folder " + folder + ": " + SystemReason(errno);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (IsRulesSourceName(name)) names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  std::string prefix = folder;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  const std::size_t before = files.size();
  for (const std::string& name : names) {
    struct stat status {};
    if (stat((prefix + name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      files.push_back({prefix + name, Stem(name)});
    }
  }
  if (files.size() == before) {
    error = "rules folder " + folder + " holds no .yar or .yara file";
    return false;
  }
  return true;
}

struct CompilerMessages {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::set<std::string> warned;
};

void OnCompilerMessage(int level, const char* fileName, int line, const YR_RULE* /*rule*/,
                       const char* message, void* data) {
  auto& messages = *static_cast<CompilerMessages*>(data);
  std::string text = std::string(fileName ? fileName : "") + ":" + std::to_string(line) + ": " +
                     (message ? message : "");
  if (level == YARA_ERROR_LEVEL_ERROR) {
    messages.errors.push_back(std::move(text));
  } else if (messages.warned.insert(text).second) {
    messages.warnings.push_back(std::move(text));
  }
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// Compiled rules read from a descriptor of ours, for the library's loader.
std::size_t ReadForLoader(void* buffer, std::size_t size, std::size_t count, void* data) {
  if (size == 0 || count == 0) return 0;
  const int fd = *static_cast<int*>(data);
  auto* bytes = static_cast<char*>(buffer);
  const std::size_t wanted = size * count;
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = read(fd, bytes + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got / size;
}

std::string LoadError(int code) {
  switch (code) {
    case ERROR_UNSUPPORTED_FILE_VERSION:
      return "compiled by another version of YARA; compile the rules again with this one (" +
             std::string(YR_VERSION) + ")";
    case ERROR_INVALID_FILE:
    case ERROR_CORRUPT_FILE:
      return "not a compiled rules file, or a damaged one";
    case ERROR_INSUFFICIENT_MEMORY:
      return "not enough memory";
    default:
      return "cannot be loaded (libyara error " + std::to_string(code) + ")";
  }
}

std::vector<RuleFacts> FactsOf(YR_RULES* rules) {
  std::vector<RuleFacts> facts;
  const YR_RULE* rule = nullptr;
  yr_rules_foreach(rules, rule) {
    RuleFacts one;
    one.name = rule->identifier;
    one.ruleNamespace = rule->ns->name;
    const char* tag = nullptr;
    yr_rule_tags_foreach(rule, tag) { one.tags.emplace_back(tag); }
    const YR_META* meta = nullptr;
    yr_rule_metas_foreach(rule, meta) {
      RuleMeta item;
      item.key = meta->identifier;
      if (meta->type == META_TYPE_INTEGER) {
        item.kind = RuleMeta::Kind::Integer;
        item.integer = meta->integer;
      } else if (meta->type == META_TYPE_BOOLEAN) {
        item.kind = RuleMeta::Kind::Boolean;
        item.integer = meta->integer != 0;
      } else {
        item.text = meta->string ? meta->string : "";
      }
      one.meta.push_back(std::move(item));
    }
    facts.push_back(std::move(one));
  }
  return facts;
}

// The file's owner by name, or by number where the system has no name for it.
std::string OwnerName(uid_t owner) {
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    return found->pw_name;
  }
  return std::to_string(owner);
}

class YaraRules;
struct ThreadScanner;

// What one scan hands its callback.
struct ScanState {
  const YR_RULES* rules = nullptr;
  std::vector<std::uint32_t> matched;
  bool tooManyMatches = false;
  std::string tooManyIn;
  const std::stop_token* stop = nullptr;
  // Where given, the modules the rules import, as the scan loads them.
  std::vector<std::string>* imports = nullptr;
};

int OnScanMessage(YR_SCAN_CONTEXT* /*context*/, int message, void* data, void* user) {
  auto& state = *static_cast<ScanState*>(user);
  if (state.stop->stop_requested()) return CALLBACK_ABORT;
  if (message == CALLBACK_MSG_RULE_MATCHING) {
    const auto* rule = static_cast<const YR_RULE*>(data);
    state.matched.push_back(static_cast<std::uint32_t>(rule - state.rules->rules_table));
  } else if (message == CALLBACK_MSG_IMPORT_MODULE && state.imports) {
    const auto* module = static_cast<const YR_MODULE_IMPORT*>(data);
    if (module && module->module_name) state.imports->emplace_back(module->module_name);
  } else if (message == CALLBACK_MSG_TOO_MANY_MATCHES) {
    state.tooManyMatches = true;
    const auto* string = static_cast<const YR_STRING*>(data);
    if (string && string->identifier) state.tooManyIn = string->identifier;
    return CALLBACK_ERROR;
  }
  return CALLBACK_CONTINUE;
}

class YaraRules final : public ContentRules, public std::enable_shared_from_this<YaraRules> {
 public:
  YaraRules(YR_RULES* rules, int timeoutSeconds)
      : rules_(rules), timeoutSeconds_(timeoutSeconds), facts_(FactsOf(rules)) {}
  ~YaraRules() override { yr_rules_destroy(rules_); }
  YaraRules(const YaraRules&) = delete;
  YaraRules& operator=(const YaraRules&) = delete;

  std::size_t RuleCount() const override { return facts_.size(); }
  const RuleFacts& Rule(std::uint32_t index) const override { return facts_.at(index); }
  RulesScanTotals Totals() const override {
    return {files_.load(), bytes_.load(), timedOut_.load(), failed_.load()};
  }

  RulesScan Scan(const platform::FileLocation& file, std::stop_token stop,
                 DigestFeed* feed) const override;

 private:
  // A thread's scanner of these rules, made at its first scan and let go with the thread.
  struct ThreadScanner& HeldScanner() const;

  YR_RULES* rules_;
  int timeoutSeconds_;
  std::vector<RuleFacts> facts_;
  mutable std::atomic<std::uint64_t> files_{0};
  mutable std::atomic<std::uint64_t> bytes_{0};
  mutable std::atomic<std::uint64_t> timedOut_{0};
  mutable std::atomic<std::uint64_t> failed_{0};
};

// The scanner a thread keeps, and the rules it keeps alive for it.
struct ThreadScanner {
  std::shared_ptr<const YaraRules> rules;
  YR_SCANNER* scanner = nullptr;
  // The last owner looked up, as most files of a tree share one: a look-up can read the whole
  // user database. Kept no longer than the rules, so each run looks again.
  bool ownerKnown = false;
  uid_t ownerId = 0;
  std::string ownerName;
  // The external variables' values as last defined (unknown until then): most files of a folder
  // share their extension, type and owner, and each definition costs the library an allocation.
  std::array<std::optional<std::string>, kExternalNames.size()> externals;
  // Learned from the first scan that ran to its end: the scanners of the same rules load the
  // same modules for every file.
  bool importsKnown = false;
  bool guardEveryScan = true;  // an imported module may parse any file
  std::vector<std::string_view> parsedFronts;
  ~ThreadScanner() {
    if (scanner) yr_scanner_destroy(scanner);
  }
};

ThreadScanner& YaraRules::HeldScanner() const {
  thread_local struct ThreadScanner held;
  if (held.rules.get() != this) {
    if (held.scanner) yr_scanner_destroy(held.scanner);
    held.scanner = nullptr;
    held.ownerKnown = false;
    held.externals = {};
    held.importsKnown = false;
    held.guardEveryScan = true;
    held.parsedFronts.clear();
    held.rules = shared_from_this();
    if (yr_scanner_create(rules_, &held.scanner) != ERROR_SUCCESS) {
      held.rules.reset();
      held.scanner = nullptr;
    }
  }
  return held;
}

const std::string& CachedOwnerName(ThreadScanner& held, uid_t owner) {
  if (!held.ownerKnown || held.ownerId != owner) {
    held.ownerName = OwnerName(owner);
    held.ownerId = owner;
    held.ownerKnown = true;
  }
  return held.ownerName;
}

void DefineExternals(ThreadScanner& held,
                     const std::array<const std::string*, kExternalNames.size()>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (held.externals[i] == *values[i]) continue;
    // Compiled rules made elsewhere may lack some of them; those are left out.
    if (yr_scanner_define_string_variable(held.scanner, kExternalNames[i], values[i]->c_str()) ==
        ERROR_SUCCESS) {
      held.externals[i] = *values[i];
    } else {
      held.externals[i].reset();
    }
  }
}

void LearnImports(ThreadScanner& held, const std::vector<std::string>& imports) {
  held.importsKnown = true;
  held.guardEveryScan = false;
  for (const std::string& module : imports) {
    bool known = std::ranges::find(kComputingModules, module) != std::end(kComputingModules);
    for (const ParsedFormat& format : kParsedFormats) {
      if (format.module != module) continue;
      known = true;
      held.parsedFronts.push_back(format.front);
    }
    if (!known) held.guardEveryScan = true;
  }
}

// libyara guards a scan against faults (a mapped file cut short, a module's parsing gone
// astray) by setting and restoring the process's signal handlers around each of its steps: a
// dozen system calls per file. Bytes in the worker's buffer cannot be cut short, so a scan
// there keeps the guard only for a file that an imported module parses as its format, or
// while it is not yet known which modules the rules import.
bool ScanNeedsGuard(const ThreadScanner& held, bool mapped, std::string_view front) {
  if (mapped || !held.importsKnown || held.guardEveryScan) return true;
  return std::ranges::any_of(
      held.parsedFronts, [front](std::string_view begins) { return front.starts_with(begins); });
}

// Reads the whole file into the thread's buffer, in pieces, each handed to `feed` (where given)
// as it comes, and counted as the digests' reading; false (with errno) where a piece cannot be
// read, or once `stop` is requested. A file that ends early is taken as it was read.
bool ReadWhole(int fd, std::size_t size, DigestFeed* feed, const std::stop_token& stop,
               const std::uint8_t*& data, std::size_t& got) {
  thread_local std::unique_ptr<std::uint8_t[]> buffer;
  thread_local std::size_t capacity = 0;
  if (capacity < size) {
    buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    capacity = size;
  }
  if (feed) platform::CountFileOpened();
  got = 0;
  while (got < size) {
    if (stop.stop_requested()) return false;
    const std::size_t count = std::min(size - got, kFeedPiece);
    const ssize_t n = pread(fd, buffer.get() + got, count, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (feed) {
      platform::CountBytesRead(static_cast<std::uint64_t>(n));
      feed->Feed(buffer.get() + got, static_cast<std::size_t>(n));
    }
    got += static_cast<std::size_t>(n);
  }
  data = buffer.get();
  return true;
}

// Why a scan failed, where it is none of the cases a caller tells apart.
std::string ScanFailure(int code) {
  return std::string(kRulesScanFailurePrefix) + "failed: " +
         (code == ERROR_COULD_NOT_MAP_FILE    ? std::string("the file cannot be mapped")
          : code == ERROR_INSUFFICIENT_MEMORY ? std::string("not enough memory")
                                              : "libyara error " + std::to_string(code));
}

// A larger file's whole content, mapped read-only for the scan and the digests alike; let go
// with it.
class MappedFile {
 public:
  MappedFile(int fd, std::size_t size) : size_(size) {
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view != MAP_FAILED) view_ = static_cast<const std::uint8_t*>(view);
  }
  ~MappedFile() {
    if (view_) munmap(const_cast<std::uint8_t*>(view_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const std::uint8_t* data() const { return view_; }

 private:
  const std::uint8_t* view_ = nullptr;
  std::size_t size_;
};

// Hands a mapped file's bytes to `feed`, piece by piece, counted as the digests' reading; false
// where the file was cut short under the mapping (the pages past its new end fault), or once
// `stop` is requested.
bool FeedMapped(const std::uint8_t* view, std::size_t size, DigestFeed& feed,
                const std::stop_token& stop) {
  platform::CountFileOpened();
  std::size_t fed = 0;
  bool stopped = false;
  auto read = [&] {
    while (fed < size) {
      if (stop.stop_requested()) {
        stopped = true;
        return;
      }
      const std::size_t count = std::min(size - fed, kFeedPiece);
      feed.Feed(view + fed, count);
      platform::CountBytesRead(count);
      fed += count;
    }
  };
  return platform::ReadGuarded(read) && !stopped;
}

RulesScan YaraRules::Scan(const platform::FileLocation& file, std::stop_token stop,
                          DigestFeed* feed) const {
  RulesScan result;
  if (stop.stop_requested()) return result;
  const Descriptor fd(platform::OpenFileDescriptor(file));
  if (fd.get() < 0) {
    result.failure = SystemReason(errno);
    return result;
  }
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) {
    result.failure = SystemReason(errno);
    return result;
  }
  if (!S_ISREG(status.st_mode)) return result;  // swapped for something else: not a file now
  ThreadScanner& held = HeldScanner();
  YR_SCANNER* scanner = held.scanner;
  if (!scanner) {
    ++failed_;
    result.failure = std::string(kRulesScanFailurePrefix) + "failed: no scanner could be made";
    return result;
  }

  const auto size = static_cast<std::uint64_t>(status.st_size);
  // Either way the rules scan the very bytes the digests of a combined sweep were fed.
  const bool readFirst = size <= kOneReadingLimit;
  std::optional<MappedFile> mapped;
  const std::uint8_t* data = nullptr;
  std::size_t got = 0;
  std::string_view front;
  std::array<char, kFrontSize> frontBytes{};
  if (readFirst) {
    if (!ReadWhole(fd.get(), static_cast<std::size_t>(size), feed, stop, data, got)) {
      if (stop.stop_requested()) return {};
      result.failure = SystemReason(errno);
      return result;
    }
    result.fed = feed != nullptr;
    front = std::string_view(reinterpret_cast<const char*>(data), std::min(got, kFrontSize));
  } else {
    mapped.emplace(fd.get(), static_cast<std::size_t>(size));
    if (!mapped->data()) {
      ++failed_;
      result.failure = ScanFailure(ERROR_COULD_NOT_MAP_FILE);
      return result;
    }
    data = mapped->data();
    got = static_cast<std::size_t>(size);
    if (feed) {
      if (!FeedMapped(data, got, *feed, stop)) {
        if (stop.stop_requested()) return {};
        result.failure = platform::kFileChangedWhileRead;
        return result;
      }
      result.fed = true;
    }
    // Read apart, as a file cut short since would fault at its first page.
    const ssize_t frontSize = pread(fd.get(), frontBytes.data(), frontBytes.size(), 0);
    front = std::string_view(frontBytes.data(), frontSize > 0 ? frontSize : 0);
  }

  const std::string name = file.name.empty() ? BaseName(file.path) : file.name;
  const std::string extension = Extension(name);
  const std::string type = ShortFileType(front);
  const std::string& owner = CachedOwnerName(held, status.st_uid);
  DefineExternals(held, {&name, &file.path, &extension, &type, &owner});

  ScanState state;
  state.rules = rules_;
  state.stop = &stop;
  std::vector<std::string> imports;
  if (!held.importsKnown) state.imports = &imports;
  yr_scanner_set_callback(scanner, OnScanMessage, &state);
  yr_scanner_set_flags(
      scanner, SCAN_FLAGS_REPORT_RULES_MATCHING |
                   (ScanNeedsGuard(held, mapped.has_value(), front) ? 0 : SCAN_FLAGS_NO_TRYCATCH));
  yr_scanner_set_timeout(scanner, timeoutSeconds_);
  int code = ERROR_SUCCESS;
  {
    // The library looks at its timeout while it scans, and has no other way in: a stop makes
    // the time already up, which ends the scan within a few hundred bytes.
    const std::stop_callback abort(stop, [scanner] {
      std::atomic_ref<std::uint64_t>(scanner->timeout).store(1, std::memory_order_relaxed);
    });
    code = yr_scanner_scan_mem(scanner, data, got);
  }
  if (stop.stop_requested()) return {};
  switch (code) {
    case ERROR_SUCCESS:
      if (!held.importsKnown) LearnImports(held, imports);
      ++files_;
      bytes_ += got;
      result.rules = std::move(state.matched);
      return result;
    case ERROR_SCAN_TIMEOUT:
      ++timedOut_;
      result.failure = std::string(kRulesScanFailurePrefix) + "timed out after " +
                       std::to_string(timeoutSeconds_) + " s";
      return result;
    case ERROR_TOO_MANY_MATCHES:
    case ERROR_CALLBACK_ERROR:
      if (state.tooManyMatches) {
        ++failed_;
        result.failure = std::string(kRulesScanFailurePrefix) + "failed: too many matches of " +
                         (state.tooManyIn.empty() ? "a string" : state.tooManyIn);
        return result;
      }
      [[fallthrough]];
    default:
      ++failed_;
      result.failure = ScanFailure(code);
      return result;
  }
}

// Reads a rules file's first bytes to tell compiled rules from a source.
bool LooksCompiled(int fd) {
  std::array<char, kCompiledMagic.size()> magic{};
  const ssize_t got = pread(fd, magic.data(), magic.size(), 0);
  return got == static_cast<ssize_t>(magic.size()) &&
         std::string_view(magic.data(), magic.size()) == kCompiledMagic;
}

int OpenRulesFile(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot read rules file " + path + ": " + SystemReason(errno);
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    error = "cannot read rules file " + path + ": not a regular file";
    return -1;
  }
  return fd;
}

}  // namespace

std::string ShortFileType(std::string_view front) {
  struct Magic {
    std::string_view bytes;
    const char* type;
  };
  static constexpr Magic kMagics[] = {
      {"MZ", "EXE"},
      {"\x7f"
       "ELF",
       "ELF"},
      {"PK\x03\x04", "ZIP"},
      {"%PDF", "PDF"},
      {"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", "OLE"},
      {"Rar!\x1a\x07", "RAR"},
      {"7z\xbc\xaf\x27\x1c", "7Z"},
      {"\x1f\x8b", "GZIP"},
      {"MSCF", "CAB"},
      {"\xca\xfe\xba\xbe", "CLASS"},
      {"\xcf\xfa\xed\xfe", "MACHO"},
      {"\xce\xfa\xed\xfe", "MACHO"},
      {"{\\rtf", "RTF"},
      {"#!", "SCRIPT"},
  };
  for (const Magic& magic : kMagics) {
    if (front.starts_with(magic.bytes)) return magic.type;
  }
  return {};
}

LoadedContentRules LoadYaraRules(const ContentRulesInput& input) {
  StartLibrary();
  LoadedContentRules loaded;
  std::vector<RulesFile> sources;
  std::vector<std::string> compiled;
  for (const std::string& path : input.paths) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
      loaded.error = "cannot read rules " + path + ": " + SystemReason(errno);
      return loaded;
    }
    if (S_ISDIR(status.st_mode)) {
      if (!FolderRulesFiles(path, sources, loaded.error)) return loaded;
      continue;
    }
    const Descriptor fd(OpenRulesFile(path, loaded.error));
    if (fd.get() < 0) return loaded;
    if (LooksCompiled(fd.get())) {
      compiled.push_back(path);
    } else {
      sources.push_back({path, Stem(path)});
    }
  }
  if (!compiled.empty() && input.paths.size() > 1) {
    loaded.error = "compiled rules (" + compiled.front() +
                   ") cannot be joined with other rules; give them alone";
    return loaded;
  }

  YR_RULES* rules = nullptr;
  if (!compiled.empty()) {
    Descriptor fd(OpenRulesFile(compiled.front(), loaded.error));
    if (fd.get() < 0) return loaded;
    int descriptor = fd.get();
    YR_STREAM stream{};
    stream.user_data = &descriptor;
    stream.read = ReadForLoader;
    if (const int code = yr_rules_load_stream(&stream, &rules); code != ERROR_SUCCESS) {
      loaded.error = compiled.front() + ": " + LoadError(code);
      return loaded;
    }
  } else {
    YR_COMPILER* compiler = nullptr;
    if (yr_compiler_create(&compiler) != ERROR_SUCCESS) {
      loaded.error = "cannot compile the rules: not enough memory";
      return loaded;
    }
    CompilerMessages messages;
    yr_compiler_set_callback(compiler, OnCompilerMessage, &messages);
    for (const char* name : kExternalNames) yr_compiler_define_string_variable(compiler, name, "");
    for (const RulesFile& source : sources) {
      std::string error;
      const Descriptor fd(OpenRulesFile(source.path, error));
      if (fd.get() < 0) {
        loaded.error = error;
        break;
      }
      // The compiler cannot go on after a file with errors.
      if (yr_compiler_add_fd(compiler, fd.get(), source.ruleNamespace.c_str(),
                             source.path.c_str()) != 0) {
        break;
      }
    }
    loaded.warnings = std::move(messages.warnings);
    if (loaded.error.empty() && !messages.errors.empty()) loaded.error = JoinLines(messages.errors);
    if (loaded.error.empty() && yr_compiler_get_rules(compiler, &rules) != ERROR_SUCCESS) {
      loaded.error = "cannot compile the rules: not enough memory";
    }
    yr_compiler_destroy(compiler);
    if (!loaded.error.empty()) return loaded;
  }
  loaded.rules = std::make_shared<YaraRules>(rules, input.timeoutSeconds);
  return loaded;
}

}  // namespace tessaly
