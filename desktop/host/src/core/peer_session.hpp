#pragma once
// Native peer connections for the page's voice feature: argument checks, the per-peer signalling
// state machine, SDP bookkeeping and limits. No media library here; the platform adapter applies
// what these decide.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked.hpp"
#include "core/ice_servers.hpp"

namespace qn::voice {

inline constexpr size_t kMaxPeers = 25;
inline constexpr size_t kMaxSdpBytes = 64 * 1024;
inline constexpr size_t kMaxMediaSections = 4;  // webrtcbin makes a transceiver and an ICE stream for each
inline constexpr size_t kMaxCandidateBytes = 1024;
inline constexpr size_t kMaxRemoteCandidates = 200;
inline constexpr int kMaxFrameCallsPerSecond = 100;  // audio frame calls of one page
inline constexpr int kSampleRate = 48000;
inline constexpr size_t kMinFrameSamples = 480;   // 10 ms
inline constexpr size_t kMaxFrameSamples = 3840;  // 80 ms

enum class AudioDirection { SendRecv, RecvOnly };

// ICE servers as parse_ice_servers maps them.
struct PeerConfig {
  std::vector<std::string> stun_uris;
  std::vector<std::string> turn_uris;
  AudioDirection audio = AudioDirection::SendRecv;
};

enum class SdpType { Offer, Answer, Rollback };

struct Description {
  SdpType type = SdpType::Offer;
  std::string sdp;  // empty for a rollback
};

struct Candidate {
  std::string candidate;  // empty: end of candidates
  std::optional<std::string> sdp_mid;
  std::optional<unsigned> sdp_mline_index;
  bool end_of_candidates() const { return candidate.empty(); }
};

struct OutputSetting {
  double volume = 1.0;
  bool muted = false;
};

struct AudioFrame {
  std::vector<std::int16_t> samples;
  std::optional<double> mark_ms;  // epoch milliseconds of the first sample
};

Checked<PeerConfig> parse_peer_create(const nlohmann::json& args);
Checked<std::string> parse_peer_id(const nlohmann::json& args);
// `local`: rollback is a local description only; the SDP of a local one may be left out.
Checked<Description> parse_description(const nlohmann::json& args, bool local);
Checked<Candidate> parse_candidate(const nlohmann::json& args);
Checked<OutputSetting> parse_output(const nlohmann::json& args);
Checked<AudioFrame> parse_audio_frames(const nlohmann::json& args);
Checked<bool> parse_flag(const nlohmann::json& args, std::string_view name, std::optional<bool> fallback = {});
// null, "" and absent mean the default device.
Checked<std::string> parse_output_device(const nlohmann::json& args);

// Empty when `sdp` is acceptable text: at most kMaxSdpBytes, UTF-8, CRLF or LF line ends, no other
// control character than tab, starting with "v=0".
std::string check_sdp_text(std::string_view sdp);
enum class MediaKind { Audio, Video, Application };

// The kind of each media section of an SDP, in order, or why the SDP is refused. Strict, so that
// no line the media engine's parser reads as a section slips past: every line ends the same way
// (all CRLF or all LF), every line is "<lower-case letter>=<value>", a section line is
// "m=<kind> <port> <proto> <fmt>…" with single spaces, the kind is audio, video or application,
// and there are 1 to kMaxMediaSections sections.
Checked<std::vector<MediaKind>> media_sections(std::string_view sdp);

// The facts of a remote stream's caps the host decides on; absent when the caps lack the field
// or hold it with another type.
struct RtpCaps {
  std::string name;  // of the caps' only structure; empty when the caps are not one fixed structure
  std::optional<std::string> media, encoding_name;
  std::optional<int> clock_rate;
};
// Empty when a remote stream is Opus audio (RTP), the only thing the host plays; otherwise why
// it is left unplayed.
std::string check_incoming_caps(const RtpCaps& caps);

// The `a=mid:` of each `m=` section of an SDP, in order; empty where a section has none.
std::vector<std::string> media_mids(std::string_view sdp);
// The m-line a remote candidate belongs to: its index when valid, else its mid's section.
std::optional<unsigned> candidate_mline(const Candidate& c, const std::vector<std::string>& mids);
// Host candidates with an mDNS (.local) address: the engine cannot resolve them without a
// resolver on the system, and the peer-reflexive path connects without them.
bool is_mdns_candidate(std::string_view candidate);

enum class Signaling { Stable, HaveLocalOffer, HaveRemoteOffer, Closed };
enum class Connection { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class IceConnection { New, Checking, Connected, Completed, Disconnected, Failed, Closed };

std::string_view signaling_name(Signaling s);
std::string_view connection_name(Connection c);
std::string_view ice_connection_name(IceConnection c);

// One peer's signalling as the page sees it. `check_*` say why an operation is refused (empty:
// allowed) and change nothing; `apply_*` record a step the engine carried out.
class PeerSession {
 public:
  Signaling signaling() const { return signaling_; }
  bool closed() const { return signaling_ == Signaling::Closed; }
  bool has_remote_description() const { return has_remote_; }
  size_t remote_candidates() const { return remote_candidates_; }
  const std::vector<std::string>& remote_mids() const { return remote_mids_; }

  std::string check_create_offer() const;
  std::string check_create_answer() const;
  std::string check_set_local(SdpType type) const;
  // A remote offer is allowed over a pending local one: the caller rolls that back first.
  std::string check_set_remote(SdpType type) const;
  std::string check_add_candidate(const Candidate& c) const;
  std::string check_open() const;  // any other operation on a live peer

  void apply_set_local(SdpType type);
  void apply_set_remote(const Description& d);
  void apply_add_candidate(const Candidate& c);
  // Returns false when it was closed already.
  bool close();

 private:
  Signaling signaling_ = Signaling::Stable;
  bool has_remote_ = false;
  size_t remote_candidates_ = 0;
  std::vector<std::string> remote_mids_;
};

// Peer ids of one page: "p1", "p2"… never reused while the host lives.
class PeerIds {
 public:
  std::string next() { return "p" + std::to_string(++last_); }

 private:
  std::uint64_t last_ = 0;
};

// Refused with a reason when the page already has kMaxPeers live peers.
std::string check_peer_count(size_t live);

// Linear RMS (0–1) from the decibels a level meter reports.
double linear_level(double db);

}  // namespace qn::voice
