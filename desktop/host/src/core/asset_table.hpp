#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qn {

// One file of the client bundle, stored brotli-compressed.
struct AssetEntry {
  std::string_view path;  // always starts with "/"
  std::span<const std::uint8_t> compressed;
};

struct InlineHashes {
  std::string_view html_path;
  std::span<const std::string_view> scripts;  // 'sha256-…' tokens
  std::span<const std::string_view> styles;
};

// Constant table generated at build time; entries are sorted by path.
class AssetTable {
 public:
  constexpr AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes,
                       std::span<const InlineHashes> inline_hashes)
      : entries_(entries), script_hashes_(script_hashes), inline_hashes_(inline_hashes) {}

  std::optional<AssetEntry> find(std::string_view path) const;
  std::span<const AssetEntry> entries() const { return entries_; }
  std::span<const std::string_view> script_hashes() const { return script_hashes_; }
  // Hashes of the inline scripts and styles of one HTML file (empty when it has none).
  InlineHashes inline_hashes(std::string_view html_path) const;

 private:
  std::span<const AssetEntry> entries_;
  std::span<const std::string_view> script_hashes_;
  std::span<const InlineHashes> inline_hashes_;
};

// The table compiled into the executable.
const AssetTable& embedded_assets();

}  // namespace qn
