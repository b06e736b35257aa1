// Two pages' worth of native peers in one process, negotiating over loopback through the same
// calls the bridge handlers make.
#include "platform/media_peers.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gst_ptr.hpp"

namespace qn {
namespace {

using json = nlohmann::json;

// Idle threads GLib keeps for reuse are not ours to count: they are let go first.
size_t threads_now() {
  g_thread_pool_stop_unused_threads();
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

size_t entries(const char* dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// Pumps the main context until `done`, or gives up after `seconds` (a guard against a hang, not
// a measurement).
bool pump_until(const std::function<bool()>& done, int seconds = 30) {
  bool expired = false;
  const guint guard = g_timeout_add_seconds(
      seconds,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  // Some conditions (threads ending) wake nothing on the main context: look again now and then.
  const guint poll = g_timeout_add(
      50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(poll);
  if (!expired) g_source_remove(guard);
  return done();
}

// The id of an operation the page names; the tests name only real ones.
Op op_named(std::string_view name) { return find_operation(name).value(); }

// A page: its peers, the events it received and the candidates it has to pass on.
struct Page {
  std::vector<json> events;
  MediaPeers peers{[this](const json& e) { events.push_back(e); }, {.fake_sink = true}};

  MediaPeers::Result call(const std::string& op, const json& args) {
    std::optional<MediaPeers::Result> result;
    peers.call(op_named(op), args, [&result](MediaPeers::Result r) { result = std::move(r); });
    EXPECT_TRUE(pump_until([&] { return result.has_value(); })) << op;
    return result.value_or(MediaPeers::Result{"no reply", {}});
  }
  json ok(const std::string& op, const json& args) {
    auto r = call(op, args);
    EXPECT_EQ(r.error, "") << op << " " << args.dump().substr(0, 80);
    return r.value;
  }
  std::vector<json> of_kind(const std::string& kind) const {
    std::vector<json> out;
    for (const auto& e : events)
      if (e["kind"] == kind) out.push_back(e);
    return out;
  }
};

// Hands each page's new local candidates to the other side.
struct CandidateRelay {
  Page &a, &b;
  std::string a_id, b_id;
  size_t a_seen = 0, b_seen = 0;
  void pass() {
    pass_from(a, a_seen, b, b_id);
    pass_from(b, b_seen, a, a_id);
  }
  static void pass_from(Page& from, size_t& seen, Page& to, const std::string& to_id) {
    for (; seen < from.events.size(); ++seen) {
      const json e = from.events[seen];
      if (e["kind"] != "voice.ice_candidate") continue;
      to.ok("voice.add_ice_candidate", {{"id", to_id},
                                        {"candidate", e["candidate"]},
                                        {"sdp_mid", e["sdp_mid"]},
                                        {"sdp_mline_index", e["sdp_mline_index"]}});
    }
  }
};

std::string sine_frame(size_t samples, size_t& phase) {
  std::vector<std::uint8_t> bytes;
  for (size_t i = 0; i < samples; ++i, ++phase) {
    const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * phase / 48000.0));
    bytes.push_back(static_cast<std::uint8_t>(v & 0xff));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
  }
  gchar* text = g_base64_encode(bytes.data(), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

// Offer from `a`, answer from `b`, candidates both ways, until both are connected; returns the ids.
std::pair<std::string, std::string> connect_pair(Page& a, Page& b) {
  const std::string a_id = a.ok("voice.peer_create", {{"audio", "sendrecv"}, {"ice_servers", json::array()}})["id"];
  const std::string b_id = b.ok("voice.peer_create", {{"audio", "sendrecv"}})["id"];
  a.ok("voice.set_track", {{"id", a_id}, {"sending", true}});
  const json offer = a.ok("voice.create_offer", {{"id", a_id}});
  EXPECT_EQ(offer["type"], "offer");
  a.ok("voice.set_local_description", {{"id", a_id}, {"type", "offer"}});
  b.ok("voice.set_remote_description", {{"id", b_id}, {"type", "offer"}, {"sdp", offer["sdp"]}});
  const json answer = b.ok("voice.create_answer", {{"id", b_id}});
  b.ok("voice.set_local_description", {{"id", b_id}, {"type", "answer"}, {"sdp", answer["sdp"]}});
  a.ok("voice.set_remote_description", {{"id", a_id}, {"type", "answer"}, {"sdp", answer["sdp"]}});
  CandidateRelay relay{a, b, a_id, b_id};
  auto connected = [](Page& p, const std::string& id) {
    for (const auto& e : p.of_kind("voice.state"))
      if (e["id"] == id && e["connection_state"] == "connected") return true;
    return false;
  };
  EXPECT_TRUE(pump_until([&] {
    relay.pass();
    return connected(a, a_id) && connected(b, b_id);
  })) << "the pair did not connect";
  return {a_id, b_id};
}

// Sends a sine from `a` until `b` reports inbound audio with a level; returns b's stats.
json carry_sine(Page& a, Page& b, const std::string& b_id) {
  size_t phase = 0, frames = 0;
  json stats;
  // Frames at the page's pace: one 20 ms call per tick, every fifth one marked.
  struct Feeder {
    Page* a;
    size_t* phase;
    size_t* frames;
  } feeder{&a, &phase, &frames};
  const guint tick = g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto& f = *static_cast<Feeder*>(data);
        json args = {{"data", sine_frame(960, *f.phase)}};
        if ((*f.frames)++ % 5 == 0) args["mark"] = static_cast<double>(g_get_real_time()) / 1000.0;
        f.a->peers.call(Op::VoiceAudioFrames, args, [](MediaPeers::Result r) { EXPECT_EQ(r.error, ""); });
        return G_SOURCE_CONTINUE;
      },
      &feeder);
  const bool heard = pump_until([&] {
    stats = b.ok("voice.get_stats", {{"id", b_id}});
    const bool levelled = !b.of_kind("voice.levels").empty();
    return stats["inbound"]["bytes_received"].get<std::uint64_t>() > 0 &&
           stats["inbound"]["audio_level"].get<double>() > 0 && levelled;
  });
  g_source_remove(tick);
  EXPECT_TRUE(heard) << stats.dump();
  return stats;
}

// What a browser with a camera sends and the host never builds: VP8 video, and Opus audio when
// asked, from a webrtcbin of the test's own.
class Sender {
 public:
  explicit Sender(bool with_audio) : pipeline_(ElementPtr::sink(gst_pipeline_new(nullptr))) {
    auto webrtc = ElementPtr::sink(gst_element_factory_make("webrtcbin", nullptr));
    webrtc_ = webrtc.get();
    gst_util_set_object_arg(G_OBJECT(webrtc_), "bundle-policy", "max-bundle");
    gst_bin_add(GST_BIN(pipeline_.get()), webrtc_);
    add_branch({"videotestsrc", "capsfilter", "vp8enc", "rtpvp8pay"},
               "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000");
    if (with_audio)
      add_branch({"audiotestsrc", "opusenc", "rtpopuspay"},
                 "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,"
                 "encoding-params=(string)2");
    g_signal_connect(webrtc_, "on-ice-candidate", G_CALLBACK(on_candidate), this);
    EXPECT_NE(gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  }
  ~Sender() { gst_element_set_state(pipeline_.get(), GST_STATE_NULL); }

  std::string offer() {
    const auto reply = settle("create-offer", nullptr);
    GstWebRTCSessionDescription* raw = nullptr;
    EXPECT_TRUE(reply && gst_structure_get(reply.get(), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &raw, nullptr));
    if (!raw) return {};
    const SessionDescriptionPtr offer(raw);
    settle("set-local-description", offer.get());
    return GCharPtr(gst_sdp_message_as_text(offer->sdp)).get();
  }
  void answer(const std::string& sdp) {
    GstSDPMessage* raw = nullptr;
    gst_sdp_message_new(&raw);
    gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()), sdp.size(), raw);
    const SessionDescriptionPtr answer(gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, raw));
    settle("set-remote-description", answer.get());
  }
  void add_candidate(unsigned mline, const std::string& candidate) {
    g_signal_emit_by_name(webrtc_, "add-ice-candidate", mline, candidate.c_str());
  }
  // Candidates gathered since the last call.
  std::vector<std::pair<unsigned, std::string>> take_candidates() {
    std::lock_guard lock(mutex_);
    return std::exchange(candidates_, {});
  }

 private:
  void add_branch(std::vector<const char*> factories, const char* rtp_caps) {
    std::vector<ElementPtr> chain;
    for (const char* f : factories) {
      chain.push_back(ElementPtr::sink(gst_element_factory_make(f, nullptr)));
      ASSERT_TRUE(chain.back()) << f;
      gst_bin_add(GST_BIN(pipeline_.get()), chain.back().get());
    }
    g_object_set(chain.front().get(), "is-live", TRUE, nullptr);
    if (factories[0] == std::string("videotestsrc")) {
      const CapsPtr small(gst_caps_from_string("video/x-raw,width=160,height=120,framerate=15/1"));
      g_object_set(chain[1].get(), "caps", small.get(), nullptr);
      g_object_set(chain[2].get(), "deadline", static_cast<gint64>(1), "cpu-used", 8, nullptr);
    }
    for (size_t i = 1; i < chain.size(); ++i) ASSERT_TRUE(gst_element_link(chain[i - 1].get(), chain[i].get()));
    const auto sinkpad = PadPtr::adopt(gst_element_request_pad_simple(webrtc_, "sink_%u"));
    const auto paysrc = PadPtr::adopt(gst_element_get_static_pad(chain.back().get(), "src"));
    ASSERT_EQ(gst_pad_link(paysrc.get(), sinkpad.get()), GST_PAD_LINK_OK);
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(sinkpad.get(), "transceiver", &transceiver, nullptr);
    ASSERT_TRUE(transceiver);
    const CapsPtr caps(gst_caps_from_string(rtp_caps));
    g_object_set(transceiver, "codec-preferences", caps.get(), "direction",
                 GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, nullptr);
    gst_object_unref(transceiver);
  }
  // Emits a promise-taking action and waits for its reply; webrtcbin works on its own thread.
  StructurePtr settle(const char* action, GstWebRTCSessionDescription* desc) {
    const PromisePtr promise(gst_promise_new());
    if (desc)
      g_signal_emit_by_name(webrtc_, action, desc, promise.get());
    else
      g_signal_emit_by_name(webrtc_, action, nullptr, promise.get());
    EXPECT_EQ(gst_promise_wait(promise.get()), GST_PROMISE_RESULT_REPLIED) << action;
    const GstStructure* reply = gst_promise_get_reply(promise.get());
    return StructurePtr(reply ? gst_structure_copy(reply) : nullptr);
  }
  static void on_candidate(GstElement*, guint mline, gchar* candidate, gpointer self) {
    auto& s = *static_cast<Sender*>(self);
    std::lock_guard lock(s.mutex_);
    s.candidates_.emplace_back(mline, candidate);
  }

  ElementPtr pipeline_;
  GstElement* webrtc_ = nullptr;  // owned by the pipeline
  std::mutex mutex_;
  std::vector<std::pair<unsigned, std::string>> candidates_;
};

class MediaPeersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(MediaPeers::init(&why)) << why;
    // GLib keeps finished pool threads for reuse (15 s idle, then a shared spare list); here they
    // go at once, so that what stays after a close is what the peers left.
    g_thread_pool_set_max_idle_time(1);
    g_thread_pool_set_max_unused_threads(0);
  }
};

TEST_F(MediaPeersTest, TwoPeersCarryAudioAndLeaveNothingBehind) {
  // A first call warms GStreamer up (plugin registry, its clock thread), which stays for the life
  // of any process: the baseline is taken once its peers have gone.
  const size_t before = threads_now();
  {
    Page a, b;
    connect_pair(a, b);
  }
  pump_until([&] { return threads_now() <= before + 1; });
  const size_t threads = threads_now(), fds = entries("/proc/self/fd");

  {
    Page a, b;
    const auto [a_id, b_id] = connect_pair(a, b);
    const json stats = carry_sine(a, b, b_id);
    EXPECT_GT(stats["inbound"]["packets_received"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(stats["signaling_state"], "stable");
    ASSERT_FALSE(b.of_kind("voice.track").empty());
    EXPECT_EQ(b.of_kind("voice.track").front()["id"], b_id);
    EXPECT_GT(b.of_kind("voice.levels").back()["levels"][b_id].get<double>(), 0.0);

    const json sent = a.ok("voice.get_stats", {{"id", a_id}});
    EXPECT_GT(sent["outbound"]["bytes_sent"].get<std::uint64_t>(), 0u) << sent.dump();
    const json page = a.ok("voice.get_stats", json::object());
    EXPECT_EQ(page["peers"], 1);
    EXPECT_GT(page["frames_in"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(page["frames_dropped"], 0);
    EXPECT_FALSE(page["mark_latencies_ms"].empty()) << "marked frames are followed to the encoder";

    // Output controls reach a playing peer; deafening mutes it without closing it.
    b.ok("voice.set_output", {{"id", b_id}, {"volume", 0.5}, {"muted", false}});
    b.ok("voice.set_deafened", {{"deafened", true}});
    EXPECT_EQ(b.peers.live_peers(), 1u);

    a.ok("voice.peer_close", {{"id", a_id}});
    a.ok("voice.peer_close", {{"id", a_id}});  // twice: harmless
    EXPECT_NE(a.call("voice.create_offer", {{"id", a_id}}).error, "");
    b.ok("voice.reset", json::object());
    EXPECT_EQ(a.peers.live_peers() + b.peers.live_peers(), 0u);
  }
  // Streaming threads and sockets end with the pipelines; pool threads wind down on their own.
  EXPECT_TRUE(pump_until([&] { return threads_now() <= threads && entries("/proc/self/fd") <= fds; }))
      << "threads " << threads_now() << " (baseline " << threads << "), fds " << entries("/proc/self/fd")
      << " (baseline " << fds << ")";
}

TEST_F(MediaPeersTest, GlareResolvedByRollingBackTheLocalOffer) {
  for (const bool explicit_rollback : {true, false}) {
    SCOPED_TRACE(explicit_rollback ? "explicit rollback" : "remote offer over the local one");
    Page a, b;
    const std::string a_id = a.ok("voice.peer_create", {{"audio", "sendrecv"}})["id"];
    const std::string b_id = b.ok("voice.peer_create", {{"audio", "recvonly"}})["id"];
    const json a_offer = a.ok("voice.create_offer", {{"id", a_id}});
    a.ok("voice.set_local_description", {{"id", a_id}, {"type", "offer"}, {"sdp", a_offer["sdp"]}});
    b.ok("voice.create_offer", {{"id", b_id}});
    b.ok("voice.set_local_description", {{"id", b_id}, {"type", "offer"}});
    // Both offered: b is the polite side.
    if (explicit_rollback) {
      b.ok("voice.set_local_description", {{"id", b_id}, {"type", "rollback"}});
      EXPECT_EQ(b.ok("voice.get_stats", {{"id", b_id}})["signaling_state"], "stable");
    }
    b.ok("voice.set_remote_description", {{"id", b_id}, {"type", "offer"}, {"sdp", a_offer["sdp"]}});
    const json answer = b.ok("voice.create_answer", {{"id", b_id}});
    b.ok("voice.set_local_description", {{"id", b_id}, {"type", "answer"}, {"sdp", answer["sdp"]}});
    a.ok("voice.set_remote_description", {{"id", a_id}, {"type", "answer"}, {"sdp", answer["sdp"]}});
    CandidateRelay relay{a, b, a_id, b_id};
    EXPECT_TRUE(pump_until([&] {
      relay.pass();
      for (const auto& e : b.of_kind("voice.state"))
        if (e["connection_state"] == "connected") return true;
      return false;
    }));
    EXPECT_EQ(b.ok("voice.get_stats", {{"id", b_id}})["signaling_state"], "stable");
    // Once negotiated, a rollback would drop the call: refused, the peer unchanged.
    b.ok("voice.create_offer", {{"id", b_id}});
    b.ok("voice.set_local_description", {{"id", b_id}, {"type", "offer"}});
    EXPECT_NE(b.call("voice.set_local_description", {{"id", b_id}, {"type", "rollback"}}).error, "");
    EXPECT_EQ(b.ok("voice.get_stats", {{"id", b_id}})["connection_state"], "connected");
  }
}

// Video reaches the host's peer from a browser with a camera: nothing is built for it, the call
// goes on, and audio alongside it is still played.
TEST_F(MediaPeersTest, VideoFromABrowserIsLeftUnplayed) {
  for (const bool with_audio : {false, true}) {
    SCOPED_TRACE(with_audio ? "video and audio" : "video only");
    Page b;
    Sender sender(with_audio);
    const std::string id = b.ok("voice.peer_create", {{"audio", "sendrecv"}})["id"];
    const size_t built = b.peers.pipeline_elements(id);
    ASSERT_GT(built, 1u);
    b.ok("voice.set_remote_description", {{"id", id}, {"type", "offer"}, {"sdp", sender.offer()}});
    const json answer = b.ok("voice.create_answer", {{"id", id}});
    b.ok("voice.set_local_description", {{"id", id}, {"type", "answer"}, {"sdp", answer["sdp"]}});
    sender.answer(answer["sdp"]);

    size_t seen = 0;
    auto relay = [&] {
      for (const auto& [mline, candidate] : sender.take_candidates())
        b.ok("voice.add_ice_candidate", {{"id", id}, {"candidate", candidate}, {"sdp_mline_index", mline}});
      for (; seen < b.events.size(); ++seen)
        if (b.events[seen]["kind"] == "voice.ice_candidate")
          sender.add_candidate(b.events[seen]["sdp_mline_index"], b.events[seen]["candidate"]);
    };
    auto received = [&] { return b.ok("voice.get_stats", {{"id", id}})["inbound"]["packets_received"].get<size_t>(); };
    ASSERT_TRUE(pump_until([&] {
      relay();
      return b.ok("voice.get_stats", json::object())["streams_refused"] == 1 &&
             b.of_kind("voice.track").size() == (with_audio ? 1u : 0u);
    })) << "the video stream never reached the peer";
    // Video keeps coming after the refusal: a stream left unlinked would have failed the pipeline
    // at its first buffer.
    const size_t at_refusal = received();
    EXPECT_TRUE(pump_until([&] {
      relay();
      return received() > at_refusal + 40;
    }));

    EXPECT_TRUE(b.of_kind("voice.closed").empty());
    EXPECT_EQ(b.peers.live_peers(), 1u);
    EXPECT_EQ(b.ok("voice.get_stats", {{"id", id}})["connection_state"], "connected");
    EXPECT_EQ(b.ok("voice.get_stats", json::object())["streams_refused"], 1);
    EXPECT_EQ(b.of_kind("voice.track").size(), with_audio ? 1u : 0u);
    // Only the audio branch was added, ending in the page's sink; nothing for the video.
    EXPECT_EQ(b.peers.pipeline_elements(id), built + (with_audio ? 7 : 0));
  }
}

TEST_F(MediaPeersTest, EveryVoiceOperationIsServedAndNoOther) {
  Page a;
  const std::string unknown = "unknown voice operation";
  for (const auto& op : kOperations) {
    std::optional<MediaPeers::Result> result;
    a.peers.call(op.id, json::object(), [&result](MediaPeers::Result r) { result = std::move(r); });
    ASSERT_TRUE(pump_until([&] { return result.has_value(); })) << op.name;
    if (op.group == OpGroup::Voice)
      EXPECT_NE(result->error, unknown) << op.name;
    else
      EXPECT_EQ(result->error, unknown) << op.name;
  }
  a.ok("voice.reset", json::object());
}

TEST_F(MediaPeersTest, MalformedInputIsRefusedAndThePeerStillWorks) {
  Page a, b;
  const std::string id = a.ok("voice.peer_create", {{"audio", "sendrecv"}})["id"];
  const std::string other = b.ok("voice.peer_create", {{"audio", "sendrecv"}})["id"];
  const json offer = b.ok("voice.create_offer", {{"id", other}});
  const std::string cand = "candidate:1 1 udp 2122260223 127.0.0.1 9 typ host";
  std::string five_sections = offer["sdp"];
  for (int i = 0; i < 4; ++i) five_sections += "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:v" + std::to_string(i) + "\r\n";
  const struct {
    const char* op;
    json args;
  } refused[] = {
      {"voice.set_remote_description", {{"id", id}, {"type", "offer"}, {"sdp", "v=0\r\n" + std::string(70000, 'a')}}},
      {"voice.set_remote_description", {{"id", id}, {"type", "offer"}, {"sdp", "v=0\r\ns=x\r\n"}}},  // no media
      {"voice.set_remote_description",
       {{"id", id}, {"type", "offer"}, {"sdp", offer["sdp"].get<std::string>() + "m=text 9 RTP/AVP 98\r\n"}}},
      {"voice.set_remote_description", {{"id", id}, {"type", "offer"}, {"sdp", five_sections}}},
      {"voice.set_remote_description", {{"id", id}, {"type", "offer"}, {"sdp", std::string("v=0\r\n\0\r\n", 8)}}},
      {"voice.set_remote_description", {{"id", id}, {"type", "answer"}, {"sdp", offer["sdp"]}}},  // no local offer
      {"voice.add_ice_candidate", {{"id", id}, {"candidate", cand}, {"sdp_mline_index", 0}}},     // before any remote
      {"voice.create_answer", {{"id", id}}},
      {"voice.create_offer", {{"id", "p999"}}},
      {"voice.create_offer", {{"id", "../p1"}}},
      {"voice.peer_create", {{"ice_servers", {{{"urls", "stun:evil.example ! filesrc location=/etc/passwd"}}}}}},
      {"voice.audio_frames", {{"data", "AAAA"}}},
      {"voice.set_output", {{"id", id}, {"volume", "loud"}}},
  };
  for (const auto& r : refused)
    EXPECT_NE(a.call(r.op, r.args).error, "") << r.op << " " << r.args.dump(0).substr(0, 60);

  a.ok("voice.set_remote_description", {{"id", id}, {"type", "offer"}, {"sdp", offer["sdp"]}});
  for (const char* bad : {"candidate:1 1 udp 1 127.0.0.1 9 typ host\r\na=inject", "a=candidate:1", "candidate:\x01"})
    EXPECT_NE(a.call("voice.add_ice_candidate", {{"id", id}, {"candidate", bad}, {"sdp_mline_index", 0}}).error, "");
  a.ok("voice.add_ice_candidate", {{"id", id}, {"candidate", cand}, {"sdp_mline_index", 0}});
  a.ok("voice.add_ice_candidate", {{"id", id},
                                   {"candidate", "candidate:1 1 udp 1 ab12.local 9 typ host"},
                                   {"sdp_mline_index", 0}});  // dropped quietly
  a.ok("voice.add_ice_candidate", {{"id", id}, {"candidate", ""}});
  EXPECT_EQ(a.ok("voice.create_answer", {{"id", id}})["type"], "answer");

  // The page's peer limit.
  // A burst above the page's frame rate is cut, and counted.
  const std::string frame(1280, 'A');  // 480 silent samples
  for (int i = 0; i < 250; ++i) a.ok("voice.audio_frames", {{"data", frame}});
  EXPECT_GT(a.ok("voice.get_stats", json::object())["frames_dropped"].get<std::uint64_t>(), 0u);

  for (size_t i = a.peers.live_peers(); i < 25; ++i) a.ok("voice.peer_create", {{"audio", "recvonly"}});
  EXPECT_NE(a.call("voice.peer_create", {{"audio", "recvonly"}}).error, "");
  a.ok("voice.reset", json::object());
  EXPECT_EQ(a.peers.live_peers(), 0u);
}

}  // namespace
}  // namespace qn
