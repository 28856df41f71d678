// Any bytes, read as a program file and as a version-information block: the reader must
// end in a value or in nothing, without reading out of bounds, crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fileinfo/version_info.h"
#include "platform/pe/byte_source.h"
#include "platform/pe/pe_version_resource.h"

namespace {

const char16_t* const kKeys[] = {
    u"CompanyName",    u"FileDescription",  u"FileVersion", u"InternalName",   u"LegalCopyRight",
    u"LegalTradeMark", u"OriginalFileName", u"ProductName", u"ProductVersion", u"Comments"};

// Touches every code unit, so that a text pointing outside the block would be noticed.
std::size_t Consume(const std::u16string& text) {
  std::size_t sum = 0;
  for (const char16_t unit : text) sum += unit;
  return sum;
}

void QueryAll(const tessaly::platform::VersionInfoBlock& block) {
  volatile std::size_t sink = 0;
  for (const char16_t* key : kKeys) sink = sink + Consume(tessaly::QueryVersionString(block, key));
  (void)tessaly::platform::QueryVersionValue(block, u"\\");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessaly::platform::pe::MemoryByteSource source(data, size);
  QueryAll(tessaly::platform::pe::ReadVersionResource(source));
  QueryAll(tessaly::platform::VersionInfoBlock(data, data + size));
  return 0;
}
