/*
 * Tests the part of the voice code that needs no media engine: parsing of requests, checks on SDP
 * text, candidates and caps, and the signaling state machine of PeerSession. Parsers return a
 * result that is false on refusal, and checks return a reason that is empty when all is well.
 * PeerSession splits each change into a check and an apply, and apply is meant to follow only a
 * check that passed. kSdp and the section strings are shared by many tests and never modified.
 */
#include "core/peer_session.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qn::voice {
namespace {

using json = nlohmann::json;

TEST(ParsePeerCreate, SortsServersAndHoldsTheLimits) {
  const auto ok = parse_peer_create(json::parse(R"({"audio":"recvonly","ice_servers":[
      {"urls":"stun:s.example:3478"},
      {"urls":["turn:t.example","turns:t.example:443"],"username":"u","credential":"c"}]})"));
  ASSERT_TRUE(ok) << ok.error;
  EXPECT_EQ(ok->audio, AudioDirection::RecvOnly);
  EXPECT_EQ(ok->stun_uris, std::vector<std::string>{"stun://s.example:3478"});
  EXPECT_EQ(ok->turn_uris, (std::vector<std::string>{"turn://u:c@t.example:3478", "turns://u:c@t.example:443"}));
  // No field is required: without "audio" the direction is both ways.
  EXPECT_EQ(parse_peer_create(json::object())->audio, AudioDirection::SendRecv);

  // Nine servers, more than one request may bring.
  json nine = json::array();
  for (int i = 0; i < 9; ++i) nine.push_back({{"urls", "stun:s.example"}});
  // One byte over the limit for a user name or credential.
  const std::string long_user(kMaxCredentialBytes + 1, 'u');
  // Each row breaks a single rule. The last one puts a good server before a bad one, to show that
  // one bad URL refuses the whole request and is not just skipped.
  const json refused[] = {
      {{"audio", "sendonly"}},
      {{"ice_servers", "stun:s.example"}},
      {{"ice_servers", nine}},
      {{"ice_servers", {{{"urls", json::array()}}}}},
      {{"ice_servers", {{{"urls", {1}}}}}},
      {{"ice_servers", {{{"username", "u"}}}}},
      {{"ice_servers", {{{"urls", "turn:t.example"}, {"username", long_user}, {"credential", "c"}}}}},
      {{"ice_servers", {{{"urls", "turn:t.example"}, {"username", "u\x01"}, {"credential", "c"}}}}},
      {{"ice_servers", {{{"urls", "stun:ok.example"}}, {{"urls", "ftp:bad"}}}}},
  };
  for (const auto& args : refused) EXPECT_FALSE(parse_peer_create(args)) << args.dump();
}

// The accepted form is a lower-case "p" and a number without leading zeros, of at most 20 digits.
// The longest good id has 20 digits and the last refused one has 21.
TEST(ParsePeerId, AcceptsHostMadeIdsOnly) {
  for (const char* id : {"p1", "p25", "p12345678901234567890"}) EXPECT_TRUE(parse_peer_id({{"id", id}})) << id;
  for (const json& id : {json("p"), json("p0"), json("p01"), json("q1"), json("p1 "), json("P1"), json(1),
                         json(nullptr), json("p123456789012345678901")})
    EXPECT_FALSE(parse_peer_id({{"id", id}})) << id.dump();
  EXPECT_FALSE(parse_peer_id(json::object()));
}

// A small valid SDP with two sections: audio with mid "audio0" at index 0, and data with mid "x"
// at index 1. The candidate and session tests depend on these mids and their order, so changing
// them here breaks those tests.
const std::string kSdp =
    "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE audio0 x\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:audio0\r\na=rtpmap:111 OPUS/48000/2\r\n"
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=mid:x\r\n";

// The text must start with a version line, be valid UTF-8 and hold no control characters beyond
// tabs and line ends. "v=0\r\n" takes 5 bytes, so adding kMaxSdpBytes - 5 letters lands exactly on
// the limit, and one more letter is refused. The row with a NUL gives its length, 11, because the
// literal would otherwise end at the NUL.
TEST(CheckSdpText, RefusesWhatIsNotSdpText) {
  struct Case {
    std::string sdp;
    bool ok;
  } cases[] = {
      {kSdp, true},
      {"v=0\ns=Salon vocal \xc3\xa9t\xc3\xa9\n", true},  // LF only, UTF-8
      {"v=0\r\ns=\tx\r\n", true},
      {"", false},
      {"o=- 1 2 IN IP4 0.0.0.0\r\n", false},
      {"v=0\rs=-\r", false},  // bare CR
      {std::string("v=0\r\ns=\0-\r\n", 11), false},
      {"v=0\r\ns=\x1b[2J\r\n", false},
      {"v=0\r\ns=\xff\xfe\r\n", false},
      {"v=0\r\ns=\xc3\r\n", false},          // truncated sequence
      {"v=0\r\ns=\xed\xa0\x80\r\n", false},  // surrogate
      {"v=0\r\n" + std::string(kMaxSdpBytes - 5, 'a'), true},
      {"v=0\r\n" + std::string(kMaxSdpBytes - 4, 'a'), false},
  };
  // Cut to 40 bytes, as two of the rows are as long as the size limit.
  for (const auto& c : cases) EXPECT_EQ(check_sdp_text(c.sdp).empty(), c.ok) << c.sdp.substr(0, 40);
}

// An SDP with the given section lines, each followed by its mid.
std::string sdp_of(const std::vector<std::string>& sections, const std::string& eol = "\r\n") {
  std::string out = "v=0" + eol + "o=- 1 2 IN IP4 127.0.0.1" + eol + "s=-" + eol + "t=0 0" + eol;
  // The mid is the index of the section: the second one gets "a=mid:1". An empty list gives the
  // session lines alone.
  for (size_t i = 0; i < sections.size(); ++i) out += sections[i] + eol + "a=mid:" + std::to_string(i) + eol;
  return out;
}

const std::string kAudio = "m=audio 9 UDP/TLS/RTP/SAVPF 111";
const std::string kVideo = "m=video 9 UDP/TLS/RTP/SAVPF 96 97";
const std::string kData = "m=application 9 UDP/DTLS/SCTP webrtc-datachannel";

// One SDP and the section kinds it should yield, in order of appearance.
struct SectionsCase {
  const char* name;
  std::string sdp;
  std::optional<std::vector<MediaKind>> kinds;  // none: refused
};
void PrintTo(const SectionsCase& c, std::ostream* os) { *os << c.name; }

class MediaSections : public ::testing::TestWithParam<SectionsCase> {};

// A refusal must come with a reason, and an accepted text must give its kinds in document order.
TEST_P(MediaSections, CountsKindsAndRefusesTheRest) {
  const auto& c = GetParam();
  const auto got = media_sections(c.sdp);
  if (!c.kinds) {
    EXPECT_FALSE(got);
    EXPECT_NE(got.error, "");
  } else {
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(*got, *c.kinds);
  }
}

using K = MediaKind;
// Holds as many sections as are allowed. A case that hides a fifth one behind this text is
// accepted if the fifth goes unnoticed, so its refusal proves that it was seen. It must stay below
// the strings it is built from, since these are constructed in the order they are defined.
const std::string kFourSections = sdp_of({kAudio, kVideo, kData, kVideo});

// One to four sections are accepted. The first line end sets the style for the whole text, so
// mixing CRLF and LF is refused either way round, while a missing end on the last line is fine.
// Section text in the middle of an attribute line is not counted.
INSTANTIATE_TEST_SUITE_P(
    Table, MediaSections,
    ::testing::Values(
        SectionsCase{"none", sdp_of({}), std::nullopt},
        SectionsCase{"one", sdp_of({kAudio}), std::vector{K::Audio}},
        SectionsCase{"four", kFourSections, std::vector{K::Audio, K::Video, K::Application, K::Video}},
        SectionsCase{"five", sdp_of({kAudio, kVideo, kData, kVideo, kAudio}), std::nullopt},
        SectionsCase{"text", sdp_of({kAudio, "m=text 9 RTP/AVP 98"}), std::nullopt},
        SectionsCase{"message", sdp_of({"m=message 9 TCP/MSRP *"}), std::nullopt},
        SectionsCase{"unknown_kind", sdp_of({"m=hologram 9 RTP/AVP 96"}), std::nullopt},
        SectionsCase{"kind_in_capitals", sdp_of({"m=Audio 9 RTP/AVP 0"}), std::nullopt},
        SectionsCase{"no_kind", sdp_of({"m= 9 RTP/AVP 0"}), std::nullopt},
        SectionsCase{"kind_alone", sdp_of({"m=audio"}), std::nullopt},
        SectionsCase{"no_format", sdp_of({"m=audio 9 RTP/AVP"}), std::nullopt},
        SectionsCase{"double_space", sdp_of({"m=audio  9 RTP/AVP 0"}), std::nullopt},
        SectionsCase{"trailing_space", sdp_of({"m=audio 9 RTP/AVP 0 "}), std::nullopt},
        SectionsCase{"tab_separated", sdp_of({"m=audio\t9 RTP/AVP 0"}), std::nullopt},
        SectionsCase{"lf_only", sdp_of({kAudio, kVideo}, "\n"), std::vector{K::Audio, K::Video}},
        SectionsCase{"last_line_unterminated", "v=0\r\ns=-\r\n" + kAudio, std::vector{K::Audio}},
        SectionsCase{"crlf_then_lf", "v=0\r\ns=-\n" + kAudio + "\n", std::nullopt},
        SectionsCase{"lf_then_crlf", "v=0\ns=-\r\n" + kAudio + "\r\n", std::nullopt},
        // A fifth section hidden behind a bare CR, a leading space or a blank line: the engine's
        // parser would read each of them as a section.
        SectionsCase{"bare_cr_splits_a_line", kFourSections + "a=x\r" + kAudio + "\r\n", std::nullopt},
        SectionsCase{"unterminated_cr", sdp_of({kAudio}) + "a=x\r", std::nullopt},
        SectionsCase{"leading_space", kFourSections + " " + kAudio + "\r\n", std::nullopt},
        SectionsCase{"leading_tab", sdp_of({"\t" + kAudio}), std::nullopt},
        SectionsCase{"blank_line", "v=0\r\n\r\n" + kAudio + "\r\n", std::nullopt},
        SectionsCase{"capital_type", sdp_of({"M=audio 9 RTP/AVP 0"}), std::nullopt},
        SectionsCase{"not_type_value", sdp_of({kAudio}) + "garbage\r\n", std::nullopt},
        SectionsCase{"section_text_inside_another_line", kFourSections + "a=note m=audio 9 RTP/AVP 0\r\n",
                     std::vector{K::Audio, K::Video, K::Application, K::Video}},
        SectionsCase{"at_the_size_limit",
                     [] {
                       std::string s = sdp_of({kAudio}) + "a=";
                       // Padding is computed from the text so far, so the total is exactly
                       // kMaxSdpBytes whatever the length of the sections.
                       return s + std::string(kMaxSdpBytes - s.size(), 'x');
                     }(),
                     std::vector{K::Audio}},
        SectionsCase{"over_the_size_limit",
                     [] {
                       std::string s = sdp_of({kAudio}) + "a=";
                       return s + std::string(kMaxSdpBytes - s.size() + 1, 'x');
                     }(),
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Caps given directly as facts, without GStreamer, and whether the stream should be played.
struct CapsCase {
  const char* name;
  // In order: structure name, media, encoding name and clock rate. The last three may be absent,
  // and an absent one must lead to a refusal.
  RtpCaps caps;
  bool played;
};
void PrintTo(const CapsCase& c, std::ostream* os) { *os << c.name; }

class IncomingCaps : public ::testing::TestWithParam<CapsCase> {};

// All four facts must agree before a stream is played. The reason is printed on a mismatch, which
// tells which check refused.
TEST_P(IncomingCaps, PlaysOpusAudioOnly) {
  const auto why = check_incoming_caps(GetParam().caps);
  EXPECT_EQ(why.empty(), GetParam().played) << why;
}

const std::string kRtp = "application/x-rtp";

// The encoding name is compared without regard to case, but the media type is not: "opus" passes
// and "Audio" does not. Rows such as opus_named_video and opus_other_clock change one fact of the
// good case, so no single fact is enough.
INSTANTIATE_TEST_SUITE_P(
    Table, IncomingCaps,
    ::testing::Values(CapsCase{"opus", {kRtp, "audio", "OPUS", 48000}, true},
                      CapsCase{"opus_lower_case", {kRtp, "audio", "opus", 48000}, true},
                      CapsCase{"vp8_video", {kRtp, "video", "VP8", 90000}, false},
                      CapsCase{"h264_video", {kRtp, "video", "H264", 90000}, false},
                      CapsCase{"opus_named_video", {kRtp, "video", "OPUS", 48000}, false},
                      CapsCase{"pcmu_audio", {kRtp, "audio", "PCMU", 8000}, false},
                      CapsCase{"red_audio", {kRtp, "audio", "RED", 48000}, false},
                      CapsCase{"opus_other_clock", {kRtp, "audio", "OPUS", 90000}, false},
                      CapsCase{"no_media", {kRtp, std::nullopt, "OPUS", 48000}, false},
                      CapsCase{"no_codec", {kRtp, "audio", std::nullopt, 48000}, false},
                      CapsCase{"no_clock_rate", {kRtp, "audio", "OPUS", std::nullopt}, false},
                      CapsCase{"media_in_capitals", {kRtp, "Audio", "OPUS", 48000}, false},
                      CapsCase{"not_rtp", {"application/x-rtcp", "audio", "OPUS", 48000}, false},
                      CapsCase{"no_fixed_caps", {"", "audio", "OPUS", 48000}, false},
                      CapsCase{"nothing", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The two sides have different duties. A remote description must carry its SDP, while a local one
// may leave it out or empty. Rollback is a local operation only. Local text that is given is still
// checked in full, so "junk" is refused there too.
TEST(ParseDescription, TypesAndSdpPerSide) {
  struct Case {
    json args;
    // The first flag says which side the description is for and the second whether it should
    // parse.
    bool local, ok;
  } cases[] = {
      {{{"type", "offer"}, {"sdp", kSdp}}, false, true},
      {{{"type", "answer"}, {"sdp", kSdp}}, false, true},
      {{{"type", "rollback"}}, false, false},
      {{{"type", "offer"}}, false, false},
      {{{"type", "offer"}, {"sdp", ""}}, false, false},
      {{{"type", "offer"}, {"sdp", 1}}, false, false},
      {{{"type", "pranswer"}, {"sdp", kSdp}}, false, false},
      {{{"sdp", kSdp}}, false, false},
      {{{"type", "rollback"}}, true, true},
      {{{"type", "offer"}}, true, true},  // the offer just created
      {{{"type", "answer"}, {"sdp", ""}}, true, true},
      {{{"type", "answer"}, {"sdp", "junk"}}, true, false},
      {{{"type", "offer"}, {"sdp", "v=0\r\n" + std::string(kMaxSdpBytes, 'a')}}, true, false},
      // The section check applies to both sides, before the engine parses anything.
      {{{"type", "offer"}, {"sdp", kSdp + "m=text 9 RTP/AVP 98\r\n"}}, false, false},
      {{{"type", "offer"}, {"sdp", kSdp + "m=video 9 RTP/AVP 96\r\nm=video 9 RTP/AVP 96\r\nm=audio 9 RTP/AVP 0\r\n"}},
       false, false},
      {{{"type", "answer"}, {"sdp", "v=0\r\ns=-\r\n"}}, true, false},
  };
  // The side is printed after the shortened arguments, since the same arguments can be right for
  // one side and wrong for the other.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<bool>(parse_description(c.args, c.local)), c.ok) << c.args.dump().substr(0, 60) << c.local;
  EXPECT_EQ(parse_description({{"type", "rollback"}}, true)->type, SdpType::Rollback);
}

// A candidate needs a mid or a section index, and a null index counts as absent. Empty or null
// text marks the end of candidates and needs neither. Line breaks are refused, so a candidate
// cannot bring further SDP lines with it. The overlong row adds kMaxCandidateBytes digits to a
// 10-byte prefix and so is 10 bytes over.
TEST(ParseCandidate, Table) {
  const std::string cand = "candidate:1 1 udp 2122260223 192.168.1.2 54321 typ host generation 0";
  struct Case {
    json args;
    bool ok;
  } cases[] = {
      {{{"candidate", cand}, {"sdp_mid", "0"}, {"sdp_mline_index", 0}}, true},
      {{{"candidate", cand}, {"sdp_mline_index", 1}}, true},
      {{{"candidate", cand}, {"sdp_mid", "audio0"}, {"sdp_mline_index", nullptr}}, true},
      {{{"candidate", ""}}, true},  // end of candidates
      {{{"candidate", nullptr}}, true},
      {{{"candidate", cand}}, false},
      {{{"candidate", "a=" + cand}, {"sdp_mid", "0"}}, false},
      {{{"candidate", cand + "\r\na=evil"}, {"sdp_mid", "0"}}, false},
      {{{"candidate", "candidate:" + std::string(kMaxCandidateBytes, '1')}, {"sdp_mid", "0"}}, false},
      {{{"candidate", cand}, {"sdp_mline_index", -1}}, false},
      {{{"candidate", cand}, {"sdp_mline_index", 1.5}}, false},
      {{{"candidate", cand}, {"sdp_mid", 0}}, false},
      {{{"candidate", 7}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<bool>(parse_candidate(c.args)), c.ok) << c.args.dump();
  EXPECT_TRUE(parse_candidate({{"candidate", ""}})->end_of_candidates());
}

// media_mids gives one entry per section, so a position in the list is also the section's index.
TEST(MediaMids, FollowsMLinesAndFindsTheCandidateSection) {
  EXPECT_EQ(media_mids(kSdp), (std::vector<std::string>{"audio0", "x"}));
  // A section without a mid keeps an empty entry. Dropping it would move "v" to position 0 and
  // send its candidates to the wrong section.
  EXPECT_EQ(media_mids("v=0\nm=audio 9 RTP/AVP 0\nm=video 9 RTP/AVP 96\na=mid:v\n"),
            (std::vector<std::string>{"", "v"}));
  // A mid before the first section belongs to no section and is ignored.
  EXPECT_EQ(media_mids("v=0\r\na=mid:session-level\r\n"), std::vector<std::string>{});
  const auto mids = media_mids(kSdp);
  // The list has two entries, so index 7 is out of range and the mid "x" decides, giving 1. Index
  // 2 without a mid finds nothing, and neither does an unknown or empty mid.
  struct Case {
    std::optional<std::string> mid;
    std::optional<unsigned> index, mline;
  } cases[] = {
      {"audio0", {}, 0u}, {"x", {}, 1u},    {{}, 1u, 1u}, {"x", 0u, 0u},  // the index wins when valid
      {"x", 7u, 1u},      {"nope", {}, {}}, {{}, 2u, {}}, {"", {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(candidate_mline({"candidate:1", c.mid, c.index}, mids), c.mline) << c.mid.value_or("-");
}

// The address is the fifth field separated by spaces, and its ".local" ending is matched in either
// case. A ".local" name in the related address after "raddr" does not count, and a line too short
// to have an address gives false.
TEST(IsMdnsCandidate, LooksAtTheAddressOnly) {
  EXPECT_TRUE(is_mdns_candidate("candidate:1 1 udp 2122260223 3f2a-11.local 54321 typ host"));
  EXPECT_TRUE(is_mdns_candidate("candidate:1 1 UDP 1 ABC.LOCAL 9 typ host"));
  EXPECT_FALSE(is_mdns_candidate("candidate:1 1 udp 2122260223 192.168.1.2 54321 typ host"));
  EXPECT_FALSE(is_mdns_candidate("candidate:1 1 udp 1 10.0.0.1 9 typ srflx raddr x.local rport 9"));
  EXPECT_FALSE(is_mdns_candidate("candidate:1 1"));
}

// Runs `steps` on a fresh session; each step is an operation and whether it must be allowed.
enum class Op { Offer, Answer, LocalOffer, LocalAnswer, Rollback, RemoteOffer, RemoteAnswer, Candidate, Close };

// Performs one operation the way a caller should: ask the check first and apply only when it
// returns no reason. Creating an offer or answer has a check but no apply here, because only
// setting a description moves the signaling state. An empty return means allowed.
std::string attempt(PeerSession& s, Op op) {
  // The remote offer and answer carry kSdp, whose "audio0" section is the one the candidate below
  // names.
  const Description remote_offer{SdpType::Offer, kSdp}, remote_answer{SdpType::Answer, kSdp};
  const Candidate cand{"candidate:1 1 udp 1 10.0.0.1 9 typ host", "audio0", {}};
  std::string why;
  switch (op) {
    case Op::Offer: return s.check_create_offer();
    case Op::Answer: return s.check_create_answer();
    case Op::LocalOffer:
      if ((why = s.check_set_local(SdpType::Offer)).empty()) s.apply_set_local(SdpType::Offer);
      return why;
    case Op::LocalAnswer:
      if ((why = s.check_set_local(SdpType::Answer)).empty()) s.apply_set_local(SdpType::Answer);
      return why;
    case Op::Rollback:
      if ((why = s.check_set_local(SdpType::Rollback)).empty()) s.apply_set_local(SdpType::Rollback);
      return why;
    case Op::RemoteOffer:
      if ((why = s.check_set_remote(SdpType::Offer)).empty()) s.apply_set_remote(remote_offer);
      return why;
    case Op::RemoteAnswer:
      if ((why = s.check_set_remote(SdpType::Answer)).empty()) s.apply_set_remote(remote_answer);
      return why;
    case Op::Candidate:
      if ((why = s.check_add_candidate(cand)).empty()) s.apply_add_candidate(cand);
      return why;
    // Closing always counts as allowed here. The return value that tells a first close from a
    // later one is tested on its own further down.
    case Op::Close: s.close(); return {};
  }
  // Reached only if an operation has no case above. The text is not empty, so it would count as a
  // refusal.
  return "?";
}

// Walks the offer and answer exchange through good and bad orders. A refused step must leave the
// state as it was, which the end state shows: after an answer without an offer the session is
// still Stable. Candidates are refused until a remote description exists, as there are no sections
// to match them with.
TEST(PeerSession, LegalAndIllegalOrders) {
  struct Step {
    Op op;
    bool allowed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // The state after the last step, refused steps included.
    Signaling end;
  } cases[] = {
      {"offerer",
       {{Op::Offer, true}, {Op::LocalOffer, true}, {Op::RemoteAnswer, true}, {Op::Candidate, true}},
       Signaling::Stable},
      {"answerer",
       {{Op::Candidate, false},
        {Op::RemoteOffer, true},
        {Op::Candidate, true},
        {Op::Answer, true},
        {Op::LocalAnswer, true}},
       Signaling::Stable},
      {"answer without a remote offer", {{Op::Answer, false}, {Op::LocalAnswer, false}}, Signaling::Stable},
      {"remote answer in stable", {{Op::RemoteAnswer, false}}, Signaling::Stable},
      {"remote answer twice",
       {{Op::LocalOffer, true}, {Op::RemoteAnswer, true}, {Op::RemoteAnswer, false}},
       Signaling::Stable},
      {"glare, polite side: explicit rollback, then the remote offer",
       {{Op::LocalOffer, true}, {Op::Rollback, true}, {Op::RemoteOffer, true}, {Op::Answer, true}},
       Signaling::HaveRemoteOffer},
      {"glare, polite side: a remote offer over the local one (implicit rollback)",
       {{Op::LocalOffer, true}, {Op::RemoteOffer, true}, {Op::Answer, true}, {Op::LocalAnswer, true}},
       Signaling::Stable},
      {"rollback in stable", {{Op::Rollback, false}}, Signaling::Stable},
      {"rollback of a remote offer", {{Op::RemoteOffer, true}, {Op::Rollback, true}}, Signaling::Stable},
      {"no offer while a remote offer waits",
       {{Op::RemoteOffer, true}, {Op::Offer, false}, {Op::LocalOffer, false}},
       Signaling::HaveRemoteOffer},
      {"renegotiation after stable",
       {{Op::LocalOffer, true},
        {Op::RemoteAnswer, true},
        {Op::RemoteOffer, true},
        {Op::LocalAnswer, true},
        {Op::LocalOffer, true}},
       Signaling::HaveLocalOffer},
      {"everything refused after close, closing twice is harmless",
       {{Op::LocalOffer, true},
        {Op::Close, true},
        {Op::Close, true},
        {Op::Offer, false},
        {Op::RemoteAnswer, false},
        {Op::Rollback, false},
        {Op::Candidate, false}},
       Signaling::Closed},
  };
  for (const auto& c : cases) {
    // A new session for each case, so no state carries over from one row to the next.
    PeerSession s;
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(attempt(s, c.steps[i].op).empty(), c.steps[i].allowed) << c.name << ", step " << i;
    EXPECT_EQ(s.signaling(), c.end) << c.name;
  }
  // The first close reports true and a repeat reports false, so a caller can tell whether there
  // was still something to tear down.
  PeerSession s;
  EXPECT_TRUE(s.close());
  EXPECT_FALSE(s.close());
  EXPECT_FALSE(s.check_open().empty());
}

// Covers the two limits on candidates: how many a session takes, and that each must belong to a
// section of the remote description.
TEST(PeerSession, RemoteCandidateLimitAndSections) {
  PeerSession s;
  // Applied without a check, since a remote offer is always legal on a new session. Without it
  // every candidate would be refused for lack of a description.
  s.apply_set_remote({SdpType::Offer, kSdp});
  const Candidate good{"candidate:1 1 udp 1 10.0.0.1 9 typ host", "audio0", {}};
  // Fills the session exactly to its limit. The check is repeated before every apply to show that
  // the last allowed candidate is still accepted.
  for (size_t i = 0; i < kMaxRemoteCandidates; ++i) {
    ASSERT_EQ(s.check_add_candidate(good), "") << i;
    s.apply_add_candidate(good);
  }
  EXPECT_NE(s.check_add_candidate(good), "");
  EXPECT_EQ(s.check_add_candidate(Candidate{}), "") << "end of candidates is always accepted";
  // The first session is full and would refuse any candidate, so the section rules need one with
  // room left.
  PeerSession fresh;
  fresh.apply_set_remote({SdpType::Offer, kSdp});
  EXPECT_NE(fresh.check_add_candidate({"candidate:1 1 udp 1 10.0.0.1 9 typ host", "video9", {}}), "");
  // Index 1 is the data section of kSdp. A valid index is enough without a mid.
  EXPECT_EQ(fresh.check_add_candidate({"candidate:1 1 udp 1 10.0.0.1 9 typ host", {}, 1u}), "");
}

// Ids count up from "p1", which fits parse_peer_id, where "p0" is refused.
TEST(PeerLimits, IdsAndCount) {
  PeerIds ids;
  EXPECT_EQ(ids.next(), "p1");
  EXPECT_EQ(ids.next(), "p2");
  // The argument is the number of peers already open: with one place left another may be added,
  // with none left it may not.
  EXPECT_EQ(check_peer_count(kMaxPeers - 1), "");
  EXPECT_NE(check_peer_count(kMaxPeers), "");
}

// Audio arrives as base64 of 16-bit mono samples at 48 kHz. 10 ms is 480 samples or 960 bytes, and
// 80 ms is 7680 bytes. The rows at 958 and 7682 bytes are one whole sample outside the range.
TEST(ParseAudioFrames, SizesEncodingAndMark) {
  // Builds base64 text for the given number of bytes with its own small encoder, so the parser's
  // decoder is not tested against itself.
  auto frame = [](size_t bytes) {
    std::string raw(bytes, '\0');
    // A pattern that differs from byte to byte, wrapping at 256, so that swapped or shifted bytes
    // show up in the samples.
    for (size_t i = 0; i < bytes; ++i) raw[i] = static_cast<char>(i * 7);
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < raw.size(); i += 3) {
      // Three bytes make 24 bits, read below as four groups of 6. Bytes past the end count as zero
      // and their characters become "=". 960 divides by 3, so that frame has no padding, while 958
      // leaves one byte over and ends in "==".
      const unsigned n = (static_cast<unsigned char>(raw[i]) << 16) |
                         (i + 1 < raw.size() ? static_cast<unsigned char>(raw[i + 1]) << 8 : 0) |
                         (i + 2 < raw.size() ? static_cast<unsigned char>(raw[i + 2]) : 0);
      out += k[(n >> 18) & 63];
      out += k[(n >> 12) & 63];
      out += i + 1 < raw.size() ? k[(n >> 6) & 63] : '=';
      out += i + 2 < raw.size() ? k[n & 63] : '=';
    }
    return out;
  };
  struct Case {
    json args;
    bool ok;
  } cases[] = {
      {{{"data", frame(960)}}, true},  // 10 ms
      {{{"data", frame(1920)}, {"mark", 1765860000123.5}}, true},
      {{{"data", frame(7680)}}, true},   // 80 ms
      {{{"data", frame(958)}}, false},   // under 10 ms
      {{{"data", frame(7682)}}, false},  // over 80 ms
      {{{"data", frame(961)}}, false},   // half a sample
      {{{"data", frame(960).substr(1)}}, false},
      {{{"data", "!" + frame(960).substr(1)}}, false},
      {{{"data", frame(960) + "\n"}}, false},
      {{{"data", frame(960)}, {"mark", "now"}}, false},
      {{{"data", 5}}, false},
      {json::object(), false},
  };
  // Cut to 40 characters, since the shortest good frame alone is 1280 characters of base64.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<bool>(parse_audio_frames(c.args)), c.ok) << c.args.dump().substr(0, 40);
  const auto f = parse_audio_frames({{"data", "AAD/fwCA//8=" + frame(957)}});  // a second sample with a padding tail
  EXPECT_FALSE(f) << "padding may only end the text";
  const auto g = parse_audio_frames({{"data", frame(960)}, {"mark", 12.5}});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->samples.size(), 480u);
  // Sample 1 is made of bytes 2 and 3, which hold 2 * 7 = 14 and 3 * 7 = 21. With the low byte
  // first that is 14 + 21 * 256 = 5390.
  EXPECT_EQ(g->samples[1], static_cast<std::int16_t>(14 | (21 << 8)));  // little-endian
  EXPECT_EQ(g->mark_ms, 12.5);
}

// A finite volume outside 0 to 2 is clamped to the nearer end, so 7 becomes 2.0 and -1 becomes
// 0.0. NaN and infinity are refused, as are values of the wrong type.
TEST(ParseOutput, VolumeAndFlags) {
  EXPECT_EQ(parse_output({{"volume", 0.5}, {"muted", true}})->volume, 0.5);
  EXPECT_EQ(parse_output({{"volume", 7}})->volume, 2.0);
  EXPECT_EQ(parse_output({{"volume", -1}})->volume, 0.0);
  EXPECT_FALSE(parse_output({{"volume", "1"}}));
  EXPECT_FALSE(parse_output({{"volume", 1}, {"muted", "yes"}}));
  EXPECT_FALSE(parse_output({{"volume", std::nan("")}}));
  EXPECT_FALSE(parse_output({{"volume", std::numeric_limits<double>::infinity()}}));
  EXPECT_FALSE(parse_flag(json::object(), "deafened"));
  // The star reads the flag itself. Testing the result alone would only show that parsing
  // succeeded, which is also the case for a flag that is false.
  EXPECT_TRUE(*parse_flag({{"sending", true}}, "sending"));
  // A null device is valid and becomes the empty name, while a number is refused.
  EXPECT_EQ(*parse_output_device({{"device", nullptr}}), "");
  EXPECT_EQ(*parse_output_device({{"device", "alsa_output.pci"}}), "alsa_output.pci");
  EXPECT_FALSE(parse_output_device({{"device", 3}}));
}

// The state names are the strings of the WebRTC standard, which page code compares literally, so
// their spelling must not change.
TEST(Names, StandardStrings) {
  EXPECT_EQ(signaling_name(Signaling::HaveLocalOffer), "have-local-offer");
  EXPECT_EQ(connection_name(Connection::Failed), "failed");
  EXPECT_EQ(ice_connection_name(IceConnection::Completed), "completed");
  EXPECT_DOUBLE_EQ(linear_level(0), 1.0);
  // Levels are in decibels of amplitude: 10 to the power of -20 / 20 is 0.1. The tolerance allows
  // for rounding in the power function.
  EXPECT_NEAR(linear_level(-20), 0.1, 1e-9);
  // Minus infinity stands for complete silence and must give exactly 0.
  EXPECT_EQ(linear_level(-std::numeric_limits<double>::infinity()), 0.0);
}

}  // namespace
}  // namespace qn::voice
