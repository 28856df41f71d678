#include "fileinfo/version_strings.h"

#include <cstdint>
#include <optional>

#include "scan/text_folding.h"

namespace tessaly {

namespace {

std::u16string SubBlockPath(std::uint32_t translation, std::u16string_view key) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // The language is the low half of the entry, the code page the high half.
  const std::uint32_t languageThenCodePage = (translation << 16) | (translation >> 16);
  std::u16string path = u"\\StringFileInfo\\";
  for (int shift = 28; shift >= 0; shift -= 4)
    path += kDigits[(languageThenCodePage >> shift) & 15];
  path += u'\\';
  path += key;
  return path;
}

std::u16string OrUnknown(std::u16string field) {
  return IsBlank(field) ? std::u16string(kUnknownVersionString) : field;
}

}  // namespace

std::u16string QueryVersionString(const platform::VersionInfoBlock& block,
                                  std::u16string_view key) {
  const std::optional<platform::VersionValue> table =
      platform::QueryVersionValue(block, u"\\VarFileInfo\\Translation");
  if (!table || table->length < 4 || table->readable < 4) return u"";
  const std::uint32_t first = std::uint32_t{table->data[0]} | (std::uint32_t{table->data[1]} << 8) |
                              (std::uint32_t{table->data[2]} << 16) |
                              (std::uint32_t{table->data[3]} << 24);
  const std::optional<platform::VersionValue> value =
      platform::QueryVersionValue(block, SubBlockPath(first, key));
  if (!value) return u"";
  // The text runs to its first zero code unit, whatever length the block gives it.
  std::u16string text;
  for (std::size_t at = 0; at + 2 <= value->readable; at += 2) {
    const char16_t unit = static_cast<char16_t>(value->data[at] | (value->data[at + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

TFileVersionInfo ReadFileVersionInfo(const platform::FileLocation& file,
                                     std::optional<platform::ReadFailure>* failure) {
  TFileVersionInfo info;
  if (file.path.empty() && !file.folder) return info;
  const platform::VersionInfoBlock block = platform::LoadVersionInfoBlock(file, failure);
  if (block.empty()) return info;
  info.fCompanyName = QueryVersionString(block, u"CompanyName");
  info.fFileDescription = QueryVersionString(block, u"FileDescription");
  info.fFileVersion = QueryVersionString(block, u"FileVersion");
  info.fInternalName = QueryVersionString(block, u"InternalName");
  info.fLegalCopyRight = QueryVersionString(block, u"LegalCopyRight");
  info.fLegalTradeMark = QueryVersionString(block, u"LegalTradeMark");
  info.fOriginalFileName = QueryVersionString(block, u"OriginalFileName");
  info.fProductName = QueryVersionString(block, u"ProductName");
  info.fProductVersion = QueryVersionString(block, u"ProductVersion");
  info.fComments = QueryVersionString(block, u"Comments");
  return info;
}

std::u16string GetFileCompanyName(const platform::FileLocation& file,
                                  std::optional<platform::ReadFailure>* failure) {
  return OrUnknown(ReadFileVersionInfo(file, failure).fCompanyName);
}

std::u16string GetFileDescription(const platform::FileLocation& file,
                                  std::optional<platform::ReadFailure>* failure) {
  return OrUnknown(ReadFileVersionInfo(file, failure).fFileDescription);
}

}  // namespace tessaly
