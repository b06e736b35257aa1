#pragma once
// A small asset table built in memory for the tests.
#include <brotli/encode.h>

#include <map>
#include <string>
#include <vector>

#include "core/asset_table.hpp"

namespace qn::test {

inline std::vector<std::uint8_t> compress(const std::string& s) {
  size_t n = BrotliEncoderMaxCompressedSize(s.size()) + 16;
  std::vector<std::uint8_t> out(n);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, s.size(),
                        reinterpret_cast<const std::uint8_t*>(s.data()), &n, out.data());
  out.resize(n);
  return out;
}

struct Table {
  std::map<std::string, std::vector<std::uint8_t>> blobs;  // sorted like the generated table
  std::vector<AssetEntry> entries;
  std::vector<std::string_view> script_hashes;
  std::vector<std::string_view> inline_scripts, inline_styles;
  std::vector<InlineHashes> inline_hashes;
  AssetTable table{{}, {}, {}};

  Table(const std::map<std::string, std::string>& files, std::vector<std::string_view> hashes = {},
        std::vector<std::string_view> page_scripts = {}, std::vector<std::string_view> page_styles = {})
      : script_hashes(std::move(hashes)), inline_scripts(std::move(page_scripts)), inline_styles(std::move(page_styles)) {
    for (const auto& [path, body] : files) blobs[path] = compress(body);
    for (const auto& [path, blob] : blobs) entries.push_back({path, blob});
    inline_hashes.push_back({"/index.html", inline_scripts, inline_styles});
    table = AssetTable(entries, script_hashes, inline_hashes);
  }
};

}  // namespace qn::test
