#include "platform/pe/pe_version_resource.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "platform/pe/little_endian.h"

namespace tessaly::platform::pe {

namespace {

constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kVersionResourceId = 1;
constexpr std::uint32_t kLanguageNeutral = 0;
constexpr std::uint32_t kLanguageEnglishUs = 0x0409;
// A version block's own length field has 16 bits.
constexpr std::size_t kMaxVersionBlock = 65535;
// Headers and the section table of ordinary files lie within the first page; one read
// answers all their questions.
constexpr std::size_t kHeadSize = 4096;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint32_t kMaxSections = 4096;
constexpr std::uint32_t kHighBit = 0x80000000u;

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

struct DirectoryEntry {
  std::uint32_t nameOrId;  // high bit: a name, else an id
  std::uint32_t target;    // high bit: a sub-directory, else a data entry
};

class Image {
 public:
  explicit Image(ByteSource& file) : file_(file) {
    head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kHeadSize)));
    if (!file_.ReadAt(0, head_.data(), head_.size())) head_.clear();
  }

  bool Read(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset <= head_.size() && count <= head_.size() - offset) {
      if (count > 0) std::memcpy(buffer, head_.data() + offset, count);
      return true;
    }
    return file_.ReadAt(offset, buffer, count);
  }

  // Finds the resource directory's place and loads the section table.
  bool OpenResources() {
    std::uint8_t dos[64];
    if (!Read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    const std::uint64_t peOffset = U32At(dos + 0x3C);
    std::uint8_t coff[24];
    if (!Read(peOffset, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0) return false;
    const std::uint32_t sectionCount = std::min<std::uint32_t>(U16At(coff + 6), kMaxSections);
    const std::uint16_t optionalSize = U16At(coff + 20);

    std::uint8_t optional[240] = {};
    const std::size_t optionalRead = std::min<std::size_t>(optionalSize, sizeof optional);
    if (!Read(peOffset + 24, optional, optionalRead) || optionalRead < 2) return false;
    std::size_t countField, directoriesField;
    switch (U16At(optional)) {
      case 0x10B:
        countField = 92, directoriesField = 96;
        break;  // PE32
      case 0x20B:
        countField = 108, directoriesField = 112;
        break;  // PE32+
      default:
        return false;
    }
    const std::size_t resourceField = directoriesField + 2 * 8;
    if (optionalRead < resourceField + 8 || U32At(optional + countField) < 3) return false;
    resourceRva_ = U32At(optional + resourceField);
    if (resourceRva_ == 0 || U32At(optional + resourceField + 4) == 0) return false;

    std::vector<std::uint8_t> table(sectionCount * kSectionHeaderSize);
    if (!Read(peOffset + 24 + optionalSize, table.data(), table.size())) return false;
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
      const std::uint8_t* header = table.data() + i * kSectionHeaderSize;
      sections_.push_back({U32At(header + 12), U32At(header + 16), U32At(header + 20)});
    }
    return true;
  }

  // Reads `count` bytes at a relative virtual address; they must lie in one section's data
  // as the file holds it.
  bool ReadRva(std::uint64_t rva, void* buffer, std::size_t count) {
    for (const Section& section : sections_) {
      if (rva < section.virtualAddress) continue;
      const std::uint64_t inside = rva - section.virtualAddress;
      if (inside > section.rawSize || count > section.rawSize - inside) continue;
      return Read(section.rawOffset + inside, buffer, count);
    }
    return false;
  }

  // The entries of the resource directory at `offset` from the resource root.
  bool ReadDirectory(std::uint32_t offset, std::vector<DirectoryEntry>& entries) {
    std::uint8_t header[16];
    if (!ReadRva(std::uint64_t{resourceRva_} + offset, header, sizeof header)) return false;
    const std::size_t count = std::size_t{U16At(header + 12)} + U16At(header + 14);
    std::vector<std::uint8_t> raw(count * 8);
    if (!ReadRva(std::uint64_t{resourceRva_} + offset + 16, raw.data(), raw.size())) return false;
    entries.clear();
    for (std::size_t i = 0; i < count; ++i) {
      entries.push_back({U32At(raw.data() + 8 * i), U32At(raw.data() + 8 * i + 4)});
    }
    return true;
  }

  std::uint32_t ResourceRva() const { return resourceRva_; }

 private:
  ByteSource& file_;
  std::vector<std::uint8_t> head_;
  std::uint32_t resourceRva_ = 0;
  std::vector<Section> sections_;
};

bool IsDirectory(const DirectoryEntry& entry) { return (entry.target & kHighBit) != 0; }
bool HasId(const DirectoryEntry& entry, std::uint32_t id) {
  return (entry.nameOrId & kHighBit) == 0 && entry.nameOrId == id;
}

// The first entry with one of `preferredIds` (in that order of preference) whose kind is
// `directory`; failing that, the first entry of that kind.
std::optional<DirectoryEntry> Choose(const std::vector<DirectoryEntry>& entries, bool directory,
                                     std::initializer_list<std::uint32_t> preferredIds) {
  for (const std::uint32_t id : preferredIds) {
    for (const DirectoryEntry& entry : entries) {
      if (HasId(entry, id) && IsDirectory(entry) == directory) return entry;
    }
  }
  for (const DirectoryEntry& entry : entries) {
    if (IsDirectory(entry) == directory) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> ReadVersionResource(ByteSource& file) {
  Image image(file);
  if (!image.OpenResources()) return {};

  // Three levels, as the resource directory always has: type, name, language.
  std::vector<DirectoryEntry> entries;
  if (!image.ReadDirectory(0, entries)) return {};
  const std::optional<DirectoryEntry> type = Choose(entries, true, {kResourceTypeVersion});
  if (!type || !HasId(*type, kResourceTypeVersion)) return {};
  if (!image.ReadDirectory(type->target & ~kHighBit, entries)) return {};
  const std::optional<DirectoryEntry> name = Choose(entries, true, {kVersionResourceId});
  if (!name || !image.ReadDirectory(name->target & ~kHighBit, entries)) return {};
  // The system's own look-up prefers the neutral language, then the user's; English stands
  // for the latter here.
  const std::optional<DirectoryEntry> language =
      Choose(entries, false, {kLanguageNeutral, kLanguageEnglishUs});
  if (!language) return {};

  std::uint8_t dataEntry[16];
  if (!image.ReadRva(std::uint64_t{image.ResourceRva()} + language->target, dataEntry,
                     sizeof dataEntry)) {
    return {};
  }
  const std::size_t size = std::min<std::size_t>(U32At(dataEntry + 4), kMaxVersionBlock);
  std::vector<std::uint8_t> block(size);
  if (size < 6 || !image.ReadRva(U32At(dataEntry), block.data(), size)) return {};
  // The block ends where its root node says, when that is sooner.
  const std::size_t rootLength = U16At(block.data());
  if (rootLength < 6) return {};
  if (rootLength < block.size()) block.resize(rootLength);
  return block;
}

}  // namespace tessaly::platform::pe
