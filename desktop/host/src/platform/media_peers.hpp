#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/capabilities.hpp"

namespace qn {

// Native peer connections for the page (voice), one media pipeline per peer. Main thread only;
// replies and events are delivered on the main thread, never from a streaming thread.
class MediaPeers {
 public:
  struct Result {
    std::string error;  // empty: success, with `value`
    nlohmann::json value;
  };
  using Reply = std::function<void(Result)>;
  using Emit = std::function<void(const nlohmann::json& event)>;
  struct Options {
    bool fake_sink = false;  // remote audio into a clocked fakesink instead of the sound server
  };

  // Initialises GStreamer once; false (with a reason) when it or a needed element is missing.
  static bool init(std::string* why = nullptr);

  MediaPeers(Emit emit, Options options);
  ~MediaPeers();
  MediaPeers(const MediaPeers&) = delete;
  MediaPeers& operator=(const MediaPeers&) = delete;

  // An operation of the voice group; answers `reply` exactly once, now or later.
  void call(Op op, const nlohmann::json& args, Reply reply);
  // Closes every peer without events (reload, sign-out, exit).
  void close_all();
  size_t live_peers() const;
  // Elements at the top of a peer's pipeline; 0 for an unknown peer.
  size_t pipeline_elements(std::string_view id) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace qn
