#include "core/peer_session.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/base64.hpp"
#include "core/printable.hpp"

namespace qn::voice {
namespace {

using json = nlohmann::json;

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      extra = 1, cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2, cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += extra + 1;
  }
  return true;
}

// "<kind> <port> <proto> <fmt>…", single spaces.
std::optional<MediaKind> section_kind(std::string_view value) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (true) {
    const auto space = value.find(' ', pos);
    fields.push_back(value.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos));
    if (fields.back().empty()) return std::nullopt;
    if (space == std::string_view::npos) break;
    pos = space + 1;
  }
  if (fields.size() < 4) return std::nullopt;
  if (fields[0] == "audio") return MediaKind::Audio;
  if (fields[0] == "video") return MediaKind::Video;
  if (fields[0] == "application") return MediaKind::Application;
  return std::nullopt;
}

}  // namespace

Checked<std::vector<MediaKind>> media_sections(std::string_view sdp) {
  using R = Checked<std::vector<MediaKind>>;
  if (sdp.size() > kMaxSdpBytes) return R::refuse("SDP too large");
  std::vector<MediaKind> kinds;
  std::optional<bool> crlf;  // set by the first line end
  size_t pos = 0;
  while (pos < sdp.size()) {
    const auto end = sdp.find('\n', pos);
    std::string_view line = sdp.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (end != std::string_view::npos) {
      const bool cr = line.ends_with('\r');
      if (cr) line.remove_suffix(1);
      if (crlf && *crlf != cr) return R::refuse("SDP mixes CRLF and LF line ends");
      crlf = cr;
    }
    if (line.find('\r') != std::string_view::npos) return R::refuse("SDP has a bare carriage return");
    // The engine's parser skips leading white space and blank lines: such lines are refused here.
    if (line.size() < 2 || line[0] < 'a' || line[0] > 'z' || line[1] != '=')
      return R::refuse("SDP line is not <type>=<value>");
    if (line[0] == 'm') {
      if (kinds.size() == kMaxMediaSections)
        return R::refuse("SDP has more than " + std::to_string(kMaxMediaSections) + " media sections");
      const auto kind = section_kind(line.substr(2));
      if (!kind)
        return R::refuse("SDP media section " + std::to_string(kinds.size() + 1) +
                         " is not an audio, video or application section");
      kinds.push_back(*kind);
    }
    pos = end == std::string_view::npos ? sdp.size() : end + 1;
  }
  if (kinds.empty()) return R::refuse("SDP has no media section");
  return R::ok(std::move(kinds));
}

std::string check_incoming_caps(const RtpCaps& caps) {
  if (caps.name != "application/x-rtp") return "not an RTP stream";
  if (!caps.media) return "the stream names no media kind";
  if (*caps.media != "audio") return "not an audio stream";
  if (!caps.encoding_name) return "the stream names no codec";
  std::string codec = *caps.encoding_name;
  std::transform(codec.begin(), codec.end(), codec.begin(), [](unsigned char c) { return std::toupper(c); });
  if (codec != "OPUS") return "not an Opus stream";
  if (caps.clock_rate != 48000) return "Opus without its 48 kHz clock rate";
  return {};
}

Checked<PeerConfig> parse_peer_create(const json& args) {
  using R = Checked<PeerConfig>;
  PeerConfig config;
  if (const auto audio = args.find("audio"); audio != args.end() && !audio->is_null()) {
    if (*audio == "sendrecv")
      config.audio = AudioDirection::SendRecv;
    else if (*audio == "recvonly")
      config.audio = AudioDirection::RecvOnly;
    else
      return R::refuse("audio must be 'sendrecv' or 'recvonly'");
  }
  const auto servers = args.find("ice_servers");
  if (servers == args.end() || servers->is_null()) return R::ok(std::move(config));
  auto ice = parse_ice_servers(*servers);
  if (!ice) return R::refuse(ice.error);
  config.stun_uris = std::move(ice->stun_uris);
  config.turn_uris = std::move(ice->turn_uris);
  return R::ok(std::move(config));
}

Checked<std::string> parse_peer_id(const json& args) {
  using R = Checked<std::string>;
  const auto it = args.find("id");
  if (it == args.end() || !it->is_string()) return R::refuse("id must be a string");
  const auto& id = it->get_ref<const std::string&>();
  if (id.size() < 2 || id.size() > 21 || id[0] != 'p' || id[1] == '0' ||
      !std::all_of(id.begin() + 1, id.end(), [](unsigned char c) { return std::isdigit(c); }))
    return R::refuse("unknown peer id");
  return R::ok(id);
}

std::string check_sdp_text(std::string_view sdp) {
  if (sdp.size() > kMaxSdpBytes) return "SDP too large";
  if (!sdp.starts_with("v=0")) return "SDP must start with v=0";
  for (size_t i = 0; i < sdp.size(); ++i) {
    const auto c = static_cast<unsigned char>(sdp[i]);
    if (c == '\r' && (i + 1 >= sdp.size() || sdp[i + 1] != '\n')) return "SDP has a bare carriage return";
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') return "SDP has a control character";
    if (c == 0x7f) return "SDP has a control character";
  }
  if (!valid_utf8(sdp)) return "SDP is not UTF-8 text";
  return {};
}

Checked<Description> parse_description(const json& args, bool local) {
  using R = Checked<Description>;
  const auto type = args.find("type");
  if (type == args.end() || !type->is_string()) return R::refuse("type must be a string");
  Description d;
  if (*type == "offer")
    d.type = SdpType::Offer;
  else if (*type == "answer")
    d.type = SdpType::Answer;
  else if (*type == "rollback" && local)
    d.type = SdpType::Rollback;
  else
    return R::refuse("description type not allowed");
  if (d.type == SdpType::Rollback) return R::ok(std::move(d));
  const auto sdp = args.find("sdp");
  if (sdp == args.end() || sdp->is_null() || (local && sdp->is_string() && sdp->get_ref<const std::string&>().empty()))
    return local ? R::ok(std::move(d)) : R::refuse("sdp is required");
  if (!sdp->is_string()) return R::refuse("sdp must be a string");
  if (auto why = check_sdp_text(sdp->get_ref<const std::string&>()); !why.empty()) return R::refuse(why);
  if (const auto sections = media_sections(sdp->get_ref<const std::string&>()); !sections)
    return R::refuse(sections.error);
  d.sdp = sdp->get<std::string>();
  return R::ok(std::move(d));
}

Checked<Candidate> parse_candidate(const json& args) {
  using R = Checked<Candidate>;
  Candidate c;
  const auto cand = args.find("candidate");
  if (cand == args.end() || cand->is_null()) return R::ok(std::move(c));
  if (!cand->is_string()) return R::refuse("candidate must be a string");
  c.candidate = cand->get<std::string>();
  if (!c.candidate.empty()) {
    if (c.candidate.size() > kMaxCandidateBytes) return R::refuse("candidate too long");
    if (!printable_ascii(c.candidate) || !c.candidate.starts_with("candidate:"))
      return R::refuse("candidate is not a candidate line");
  }
  if (const auto mid = args.find("sdp_mid"); mid != args.end() && !mid->is_null()) {
    if (!mid->is_string()) return R::refuse("sdp_mid must be a string");
    const auto& m = mid->get_ref<const std::string&>();
    if (m.size() > 64 || !printable_ascii(m)) return R::refuse("sdp_mid not valid");
    c.sdp_mid = m;
  }
  if (const auto idx = args.find("sdp_mline_index"); idx != args.end() && !idx->is_null()) {
    if (!idx->is_number_integer() || idx->get<std::int64_t>() < 0 || idx->get<std::int64_t>() > 1024)
      return R::refuse("sdp_mline_index not valid");
    c.sdp_mline_index = idx->get<unsigned>();
  }
  if (!c.candidate.empty() && !c.sdp_mid && !c.sdp_mline_index)
    return R::refuse("a candidate needs sdp_mid or sdp_mline_index");
  return R::ok(std::move(c));
}

Checked<OutputSetting> parse_output(const json& args) {
  using R = Checked<OutputSetting>;
  OutputSetting o;
  const auto volume = args.find("volume");
  if (volume != args.end()) {
    if (!volume->is_number()) return R::refuse("volume must be a number");
    const double v = volume->get<double>();
    if (!std::isfinite(v)) return R::refuse("volume must be finite");
    o.volume = std::clamp(v, 0.0, 2.0);
  }
  const auto muted = parse_flag(args, "muted", false);
  if (!muted) return R::refuse(muted.error);
  o.muted = *muted;
  return R::ok(o);
}

Checked<bool> parse_flag(const json& args, std::string_view name, std::optional<bool> fallback) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) {
    if (fallback) return Checked<bool>::ok(*fallback);
    return Checked<bool>::refuse(std::string(name) + " is required");
  }
  if (!it->is_boolean()) return Checked<bool>::refuse(std::string(name) + " must be a boolean");
  return Checked<bool>::ok(it->get<bool>());
}

Checked<std::string> parse_output_device(const json& args) {
  const auto it = args.find("device");
  if (it == args.end() || it->is_null()) return Checked<std::string>::ok({});
  if (!it->is_string()) return Checked<std::string>::refuse("device must be a string or null");
  const auto& d = it->get_ref<const std::string&>();
  if (d.size() > 256 || !printable_ascii(d)) return Checked<std::string>::refuse("device name not valid");
  return Checked<std::string>::ok(d);
}

Checked<AudioFrame> parse_audio_frames(const json& args) {
  using R = Checked<AudioFrame>;
  const auto data = args.find("data");
  if (data == args.end() || !data->is_string()) return R::refuse("data must be a base64 string");
  const auto& text = data->get_ref<const std::string&>();
  if (text.size() > (kMaxFrameSamples * 2 + 2) / 3 * 4) return R::refuse("audio frame too long");
  const auto bytes = base64_decode(text);
  if (!bytes) return R::refuse("data is not base64");
  if (bytes->size() % 2 != 0) return R::refuse("audio frame is not whole 16-bit samples");
  const size_t n = bytes->size() / 2;
  if (n < kMinFrameSamples || n > kMaxFrameSamples) return R::refuse("audio frame must hold 10 to 80 ms");
  AudioFrame f;
  f.samples.resize(n);
  for (size_t i = 0; i < n; ++i) f.samples[i] = static_cast<std::int16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
  if (const auto mark = args.find("mark"); mark != args.end() && !mark->is_null()) {
    if (!mark->is_number() || !std::isfinite(mark->get<double>())) return R::refuse("mark must be a finite number");
    f.mark_ms = mark->get<double>();
  }
  return R::ok(std::move(f));
}

std::vector<std::string> media_mids(std::string_view sdp) {
  std::vector<std::string> mids;
  size_t pos = 0;
  while (pos < sdp.size()) {
    auto end = sdp.find('\n', pos);
    if (end == std::string_view::npos) end = sdp.size();
    std::string_view line = sdp.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("m="))
      mids.emplace_back();
    else if (line.starts_with("a=mid:") && !mids.empty() && mids.back().empty())
      mids.back() = std::string(line.substr(6));
    pos = end + 1;
  }
  return mids;
}

std::optional<unsigned> candidate_mline(const Candidate& c, const std::vector<std::string>& mids) {
  if (c.sdp_mline_index && *c.sdp_mline_index < mids.size()) return c.sdp_mline_index;
  if (c.sdp_mid) {
    const auto it = std::find(mids.begin(), mids.end(), *c.sdp_mid);
    if (it != mids.end() && !it->empty()) return static_cast<unsigned>(it - mids.begin());
  }
  return std::nullopt;
}

bool is_mdns_candidate(std::string_view candidate) {
  // candidate:<foundation> <component> <transport> <priority> <address> <port> typ …
  size_t pos = 0;
  for (int field = 0; field < 4; ++field) {
    pos = candidate.find(' ', pos);
    if (pos == std::string_view::npos) return false;
    ++pos;
  }
  const auto end = candidate.find(' ', pos);
  std::string address(candidate.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
  std::transform(address.begin(), address.end(), address.begin(), [](unsigned char c) { return std::tolower(c); });
  return address.ends_with(".local");
}

std::string_view signaling_name(Signaling s) {
  switch (s) {
    case Signaling::Stable: return "stable";
    case Signaling::HaveLocalOffer: return "have-local-offer";
    case Signaling::HaveRemoteOffer: return "have-remote-offer";
    case Signaling::Closed: return "closed";
  }
  return "closed";
}

std::string_view connection_name(Connection c) {
  switch (c) {
    case Connection::New: return "new";
    case Connection::Connecting: return "connecting";
    case Connection::Connected: return "connected";
    case Connection::Disconnected: return "disconnected";
    case Connection::Failed: return "failed";
    case Connection::Closed: return "closed";
  }
  return "closed";
}

std::string_view ice_connection_name(IceConnection c) {
  switch (c) {
    case IceConnection::New: return "new";
    case IceConnection::Checking: return "checking";
    case IceConnection::Connected: return "connected";
    case IceConnection::Completed: return "completed";
    case IceConnection::Disconnected: return "disconnected";
    case IceConnection::Failed: return "failed";
    case IceConnection::Closed: return "closed";
  }
  return "closed";
}

std::string PeerSession::check_open() const { return closed() ? "peer is closed" : ""; }

std::string PeerSession::check_create_offer() const {
  if (closed()) return "peer is closed";
  if (signaling_ == Signaling::HaveRemoteOffer) return "cannot offer while a remote offer is pending";
  return {};
}

std::string PeerSession::check_create_answer() const {
  if (closed()) return "peer is closed";
  if (signaling_ != Signaling::HaveRemoteOffer) return "no remote offer to answer";
  return {};
}

std::string PeerSession::check_set_local(SdpType type) const {
  if (closed()) return "peer is closed";
  switch (type) {
    case SdpType::Offer:
      return signaling_ == Signaling::HaveRemoteOffer ? "cannot set a local offer while a remote offer is pending" : "";
    case SdpType::Answer: return signaling_ == Signaling::HaveRemoteOffer ? "" : "no remote offer to answer";
    case SdpType::Rollback: return signaling_ == Signaling::Stable ? "nothing to roll back" : "";
  }
  return "description type not allowed";
}

std::string PeerSession::check_set_remote(SdpType type) const {
  if (closed()) return "peer is closed";
  switch (type) {
    case SdpType::Offer: return {};  // over a local offer: rolled back first, as browsers do
    case SdpType::Answer: return signaling_ == Signaling::HaveLocalOffer ? "" : "no local offer for this answer";
    case SdpType::Rollback: return "description type not allowed";
  }
  return "description type not allowed";
}

std::string PeerSession::check_add_candidate(const Candidate& c) const {
  if (closed()) return "peer is closed";
  if (!has_remote_) return "no remote description yet";
  if (c.end_of_candidates()) return {};
  if (remote_candidates_ >= kMaxRemoteCandidates) return "too many remote candidates";
  if (!candidate_mline(c, remote_mids_)) return "candidate matches no media section";
  return {};
}

void PeerSession::apply_set_local(SdpType type) {
  switch (type) {
    case SdpType::Offer: signaling_ = Signaling::HaveLocalOffer; break;
    case SdpType::Answer: signaling_ = Signaling::Stable; break;
    case SdpType::Rollback: signaling_ = Signaling::Stable; break;
  }
}

void PeerSession::apply_set_remote(const Description& d) {
  signaling_ = d.type == SdpType::Offer ? Signaling::HaveRemoteOffer : Signaling::Stable;
  has_remote_ = true;
  remote_mids_ = media_mids(d.sdp);
}

void PeerSession::apply_add_candidate(const Candidate& c) {
  if (!c.end_of_candidates()) ++remote_candidates_;
}

bool PeerSession::close() {
  if (closed()) return false;
  signaling_ = Signaling::Closed;
  return true;
}

std::string check_peer_count(size_t live) {
  return live >= kMaxPeers ? "too many peers (at most " + std::to_string(kMaxPeers) + ")" : "";
}

double linear_level(double db) {
  if (!std::isfinite(db)) return 0.0;
  return std::clamp(std::pow(10.0, db / 20.0), 0.0, 1.0);
}

}  // namespace qn::voice
