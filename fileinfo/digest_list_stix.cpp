#include "fileinfo/digest_list_stix.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

namespace tessaly {

namespace {

// file:hashes.'SHA-256' = '...', also with the kind in double quotes or bare.
const std::regex& HashComparison() {
  static const std::regex comparison(
      R"(file:hashes\.(?:'([^']*)'|\"([^\"]*)\"|([A-Za-z0-9_-]+))\s*=\s*'([^']*)')");
  return comparison;
}

std::string KindKey(std::string kind) {
  std::string key;
  for (const char c : kind) {
    if (c != '-' && c != '_') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

// An exact digest kind, looked for or not; the fuzzy ones (SSDEEP, TLSH) are neither.
bool IsExactDigestKind(const std::string& key) {
  return key == "MD5" || key.starts_with("SHA") || key.starts_with("BLAKE");
}

bool AddIndicator(const nlohmann::json& object, DigestListParse& parse) {
  const auto pattern = object.find("pattern");
  if (pattern == object.end() || !pattern->is_string()) return true;
  ListIndicator indicator;
  if (const auto id = object.find("id"); id != object.end() && id->is_string()) indicator.id = *id;
  for (const char* field : {"name", "description"}) {
    const auto text = object.find(field);
    if (text != object.end() && text->is_string()) {
      indicator.description = *text;
      break;
    }
  }
  const std::string& patternText = pattern->get_ref<const std::string&>();
  for (auto match = std::sregex_iterator(patternText.begin(), patternText.end(), HashComparison());
       match != std::sregex_iterator(); ++match) {
    const std::string kind = (*match)[1].matched   ? (*match)[1].str()
                             : (*match)[2].matched ? (*match)[2].str()
                                                   : (*match)[3].str();
    const std::string key = KindKey(kind);
    if (!IsExactDigestKind(key)) continue;
    const std::string hex = (*match)[4].str();
    const bool known = (key == "MD5" && hex.size() == 32) || (key == "SHA1" && hex.size() == 40) ||
                       (key == "SHA256" && hex.size() == 64);
    std::string unsupportedKind;
    if (known) {
      if (parse.list.AddDigest(hex, indicator, unsupportedKind) == DigestList::Outcome::Added) {
        continue;
      }
      parse.problem = "indicator " + indicator.id + ": '" + hex + "' is not a " + kind + " digest";
    } else if (key == "MD5" || key == "SHA1" || key == "SHA256") {
      parse.problem = "indicator " + indicator.id + ": '" + hex + "' is not a " + kind + " digest";
    } else {
      parse.problem = "indicator " + indicator.id + ": " + kind +
                      " digests cannot be looked for (only MD5, SHA-1 and SHA-256)";
    }
    return false;
  }
  return true;
}

}  // namespace

bool LooksLikeJson(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  return !text.empty() && text.front() == '{';
}

void ParseStixBundle(std::string_view text, DigestListParse& parse) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    parse.problem = "not a digest list: a JSON document that cannot be read";
    return;
  }
  const auto type = document.find("type");
  if (type != document.end() && *type == "indicator") {
    AddIndicator(document, parse);
    return;
  }
  const auto objects = document.find("objects");
  if (type == document.end() || *type != "bundle" || objects == document.end() ||
      !objects->is_array()) {
    parse.problem = "not a digest list: a JSON document that is no STIX bundle";
    return;
  }
  for (const nlohmann::json& object : *objects) {
    if (!object.is_object()) continue;
    const auto objectType = object.find("type");
    if (objectType == object.end() || *objectType != "indicator") continue;
    if (!AddIndicator(object, parse)) return;
  }
}

}  // namespace tessaly
