/*
 * Runs voice peers as GStreamer pipelines around webrtcbin and turns page operations into replies
 * and emitted events. MediaPeers::call dispatches an operation to Impl, which answers at once or,
 * for descriptions and per-peer stats, when a GstPromise settles. Peer state belongs to the main
 * thread: callbacks from streaming threads carry a PeerRef and post a task that looks the peer up
 * again by id and generation. Three things cross threads under a mutex: the output device, the
 * pending marks and the measured latencies. Audio enters through audio_frames, and remote audio
 * leaves through a branch built in on_pad_added.
 */
#include "platform/media_peers.hpp"

#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>

#include "core/peer_session.hpp"
#include "core/rate_limit.hpp"
#include "platform/gst_ptr.hpp"  // first: it asks for webrtcbin's unstable API
#include "platform/media_chain.hpp"

namespace qn {
namespace {

using json = nlohmann::json;
using namespace qn::voice;

// What the offer announces for audio, sent or received.
constexpr const char* kOpusCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2";
// Bounds both the marks waiting for the encoder and the latencies kept; past it the oldest entry
// goes.
constexpr size_t kMaxMarkLatencies = 200;

// Runs `task` on the main context later, whatever thread asks.
void post_to_main(std::function<void()> task) {
  // The task lives on the heap and the destroy notify deletes it, whether or not it ever ran.
  // Exceptions are caught inside the callback because they must not unwind through GLib's C
  // frames.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        try {
          (*static_cast<std::function<void()>*>(data))();
        } catch (const std::exception& e) {
          g_warning("voice: %s", e.what());
        }
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Throws when the plugin is missing, so callers need a surrounding catch: create, roll_back and
// on_pad_added each have one. sink claims the floating reference of the new element, which leaves
// the bin to take its own.
ElementPtr make(const char* factory) {
  auto e = ElementPtr::sink(gst_element_factory_make(factory, nullptr));
  if (!e) throw std::runtime_error(std::string("missing media element ") + factory);
  return e;
}

// Reads a counter whatever integer type the field was stored with. A missing field, another type
// or a negative value gives 0, so a stored -5 cannot wrap to a huge unsigned number.
std::uint64_t number_field(const GstStructure* s, const char* name) {
  const GValue* v = gst_structure_get_value(s, name);
  if (!v) return 0;
  if (G_VALUE_HOLDS_UINT64(v)) return g_value_get_uint64(v);
  if (G_VALUE_HOLDS_INT64(v)) return static_cast<std::uint64_t>(std::max<gint64>(0, g_value_get_int64(v)));
  if (G_VALUE_HOLDS_UINT(v)) return g_value_get_uint(v);
  if (G_VALUE_HOLDS_INT(v)) return static_cast<std::uint64_t>(std::max(0, g_value_get_int(v)));
  return 0;
}

Connection to_connection(GstWebRTCPeerConnectionState s) {
  switch (s) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return Connection::New;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return Connection::Connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return Connection::Connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return Connection::Disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return Connection::Failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return Connection::Closed;
  }
  // Reached for a value outside the listed ones; it is reported as a failure rather than as a
  // working connection.
  return Connection::Failed;
}

IceConnection to_ice(GstWebRTCICEConnectionState s) {
  switch (s) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return IceConnection::New;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return IceConnection::Checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return IceConnection::Connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return IceConnection::Completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return IceConnection::Failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return IceConnection::Disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return IceConnection::Closed;
  }
  return IceConnection::Failed;
}

// Mark timestamps waiting for the encoder, and the latencies measured; shared with a pad probe
// that runs on a streaming thread.
struct Latencies {
  std::mutex mutex;
  std::deque<double> ms;
};
// One per sending peer, while `out` is shared by them all. Where both mutexes are needed, this one
// is taken first and the one in `out` second; keep that order to avoid a deadlock.
struct MarkLog {
  std::mutex mutex;
  std::deque<std::pair<GstClockTime, double>> pending;  // running time of the marked sample, epoch ms
  std::shared_ptr<Latencies> out;
};

}  // namespace

// Held by shared_ptr so that callbacks and posted tasks can keep weak pointers to it. They lock
// one when they run and do nothing if the owner has gone, which also avoids a cycle from the
// pipeline's signal data back to here.
struct MediaPeers::Impl : std::enable_shared_from_this<MediaPeers::Impl> {
  struct Peer {
    std::string id;
    std::uint64_t generation = 0;  // bumped when the pipeline is rebuilt
    bool negotiated = false;       // an offer/answer exchange completed
    PeerSession session;
    PeerConfig config;
    ElementPtr pipeline;
    GstElement* webrtc = nullptr;  // owned by the pipeline
    GstElement* appsrc = nullptr;
    SourceGuard bus_watch;
    ElementPtr volume, sink;  // of the remote branch, once a track arrived
    bool sending = false;
    bool has_track = false;
    OutputSetting output;
    // Latest loudness from the bus's "level" messages; read by the levels timer and by get_stats.
    double level = 0;
    Connection connection = Connection::New;
    IceConnection ice = IceConnection::New;
    std::string last_offer, last_answer;
    // Indexed by m-line, taken from the local description last applied; on_ice_candidate uses it
    // to name a candidate's section.
    std::vector<std::string> local_mids;
    // Where the next pushed buffer would start if it followed on directly; none until the first
    // push.
    GstClockTime next_pts = GST_CLOCK_TIME_NONE;
    // Set together with appsrc, so it is null for a peer that only receives.
    std::shared_ptr<MarkLog> marks;
  };

  Emit emit;
  Options options;
  PeerIds ids;
  // std::less<> allows lookup by string_view without building a string.
  std::map<std::string, std::unique_ptr<Peer>, std::less<>> peers;
  bool deafened = false;
  std::string output_device;
  RateLimiter limiter{kMaxFrameCallsPerSecond};
  std::uint64_t frames_in = 0, frames_dropped = 0, streams_refused = 0;
  bool warned_rate = false;
  std::shared_ptr<Latencies> latencies = std::make_shared<Latencies>();
  SourceGuard levels_timer;
  bool levels_running = false;
  std::mutex device_mutex;  // output_device is read by streaming threads

  Peer* find(std::string_view id) {
    const auto it = peers.find(id);
    return it == peers.end() ? nullptr : it->second.get();
  }

  // A handle a streaming thread may hold: the peer is looked up again on the main thread.
  struct PeerRef {
    std::weak_ptr<Impl> impl;
    std::string id;
    std::uint64_t generation;
  };
  // The caller hands the new object to GLib along with free_ref, which deletes it when the handler
  // or watch is removed.
  PeerRef* new_ref(const Peer& p) { return new PeerRef{weak_from_this(), p.id, p.generation}; }
  static void free_ref(gpointer data, GClosure* = nullptr) { delete static_cast<PeerRef*>(data); }
  // The generation check drops work queued by a pipeline that roll_back has since replaced,
  // although the peer's id is unchanged.
  Peer* find(const PeerRef& ref) {
    Peer* p = find(ref.id);
    return p && p->generation == ref.generation ? p : nullptr;
  }
  // The reference is copied into the task, so the callback's own data may be freed meanwhile. If
  // the host or the peer has gone by then, the task is dropped without a word.
  static void on_peer(const PeerRef& ref, std::function<void(Impl&, Peer&)> task) {
    post_to_main([ref, task = std::move(task)] {
      if (auto self = ref.impl.lock())
        if (Peer* p = self->find(ref)) task(*self, *p);
    });
  }

  void emit_state(const Peer& p) {
    emit({{"kind", "voice.state"},
          {"id", p.id},
          {"connection_state", connection_name(p.connection)},
          {"ice_connection_state", ice_connection_name(p.ice)},
          {"signaling_state", signaling_name(p.session.signaling())}});
  }

  void apply_output(Peer& p) {
    // There is no volume element before a remote track arrives. The settings stay in p.output and
    // are applied when on_pad_added's task stores the element. Deafening just forces mute, so a
    // peer at volume 0.5 returns to 0.5 when it is lifted.
    if (!p.volume) return;
    g_object_set(p.volume.get(), "volume", p.output.volume, "mute", p.output.muted || deafened, nullptr);
  }

  // ---- creation ----

  Result create(const json& args) {
    const auto config = parse_peer_create(args);
    if (!config) return {config.error, {}};
    if (auto why = check_peer_count(peers.size()); !why.empty()) return {why, {}};
    auto peer = std::make_unique<Peer>();
    peer->id = ids.next();
    peer->config = *config;
    try {
      build_pipeline(*peer);
    } catch (const std::exception& e) {
      g_warning("voice: %s", e.what());
      // The peer has not entered the map and its pipeline was never started, so letting `peer` go
      // out of scope is enough.
      return {"the media pipeline could not be built", {}};
    }
    const std::string id = peer->id;
    // Entered before the start so that close_peer can undo a failed one like an ordinary close.
    Peer& p = *peers.emplace(id, std::move(peer)).first->second;
    if (gst_element_set_state(p.pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      close_peer(id);
      return {"the media pipeline did not start", {}};
    }
    return {{}, {{"id", id}}};
  }

  void build_pipeline(Peer& p) {
    p.pipeline = ElementPtr::sink(gst_pipeline_new(nullptr));
    auto webrtc = make("webrtcbin");
    // A plain pointer is enough because the pipeline holds the element; it must be cleared
    // whenever the pipeline is replaced.
    p.webrtc = webrtc.get();
    gst_util_set_object_arg(G_OBJECT(p.webrtc), "bundle-policy", "max-bundle");
    // The property holds a single STUN server, so the first URI is used, whereas "add-turn-server"
    // is emitted once for each TURN URI.
    if (!p.config.stun_uris.empty()) g_object_set(p.webrtc, "stun-server", p.config.stun_uris.front().c_str(), nullptr);
    for (const auto& turn : p.config.turn_uris) {
      gboolean added = FALSE;
      g_signal_emit_by_name(p.webrtc, "add-turn-server", turn.c_str(), &added);
    }
    gst_bin_add(GST_BIN(p.pipeline.get()), p.webrtc);  // the bin takes its own reference

    if (p.config.audio == AudioDirection::SendRecv) {
      auto src = make("appsrc"), convert = make("audioconvert"), resample = make("audioresample"),
           encoder = make("opusenc"), payloader = make("rtpopuspay");
      CapsPtr caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, kSampleRate,
                                       "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING, "interleaved", nullptr));
      // Stamped by us with the pipeline's running time (see push_frame), so marks can be followed.
      g_object_set(src.get(), "caps", caps.get(), "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", FALSE,
                   "max-bytes", static_cast<guint64>(kSampleRate * 2 / 2), nullptr);
      // The queue limit set above is half a second: mono 16-bit audio takes kSampleRate * 2 bytes
      // a second, halved. When it is full, leaking downstream throws away the oldest audio, which
      // keeps the delay bounded and the main thread unblocked.
      gst_util_set_object_arg(G_OBJECT(src.get()), "leaky-type", "downstream");
      gst_util_set_object_arg(G_OBJECT(encoder.get()), "audio-type", "voice");
      gst_util_set_object_arg(G_OBJECT(encoder.get()), "frame-size", "20");
      g_object_set(payloader.get(), "pt", 111u, nullptr);
      GstElement* chain[] = {src.get(), convert.get(), resample.get(), encoder.get(), payloader.get()};
      for (GstElement* e : chain) gst_bin_add(GST_BIN(p.pipeline.get()), e);
      // Requesting the pad makes webrtcbin create the transceiver that is configured below.
      auto sinkpad = PadPtr::adopt(gst_element_request_pad_simple(p.webrtc, "sink_%u"));
      auto paysrc = PadPtr::adopt(gst_element_get_static_pad(payloader.get(), "src"));
      if (!sinkpad ||
          !gst_element_link_many(src.get(), convert.get(), resample.get(), encoder.get(), payloader.get(), nullptr) ||
          gst_pad_link(paysrc.get(), sinkpad.get()) != GST_PAD_LINK_OK)
        throw std::runtime_error("cannot link the sending branch");
      // Without codec preferences an offer made before the first buffer has no audio section.
      GstWebRTCRTPTransceiver* transceiver = nullptr;
      // g_object_get returns a new reference here, which is why the transceiver is unreferenced
      // once configured.
      g_object_get(sinkpad.get(), "transceiver", &transceiver, nullptr);
      if (transceiver) {
        CapsPtr opus(gst_caps_from_string(kOpusCaps));
        g_object_set(transceiver, "codec-preferences", opus.get(), "direction",
                     GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
        gst_object_unref(transceiver);
      }
      p.appsrc = src.get();
      p.marks = std::make_shared<MarkLog>();
      p.marks->out = latencies;
      auto pad = PadPtr::adopt(gst_element_get_static_pad(encoder.get(), "src"));
      // The probe owns a separate shared_ptr to the log, so a streaming thread can still use it if
      // the Peer has let go of its own. It sits on the encoder's source pad, so the latency
      // measured includes encoding.
      gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, on_encoded, new std::shared_ptr<MarkLog>(p.marks),
                        [](gpointer d) { delete static_cast<std::shared_ptr<MarkLog>*>(d); });
    } else {
      // With nothing to send there is no sink pad to request, so the audio section of the offer
      // comes from an explicit receive-only transceiver.
      CapsPtr caps(gst_caps_from_string(kOpusCaps));
      GstWebRTCRTPTransceiver* transceiver = nullptr;
      g_signal_emit_by_name(p.webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps.get(),
                            &transceiver);
      if (transceiver) gst_object_unref(transceiver);
    }

    auto connect = [&p, this](const char* signal, GCallback cb) {
      // Every connected handler gets its own PeerRef, deleted through free_ref when webrtcbin
      // drops the closure.
      g_signal_connect_data(p.webrtc, signal, cb, new_ref(p), free_ref, GConnectFlags{});
    };
    connect("on-negotiation-needed", G_CALLBACK(on_negotiation_needed));
    connect("on-ice-candidate", G_CALLBACK(on_ice_candidate));
    connect("notify::connection-state", G_CALLBACK(on_state_notify));
    connect("notify::ice-connection-state", G_CALLBACK(on_state_notify));
    connect("pad-added", G_CALLBACK(on_pad_added));

    auto bus = BusPtr::adopt(gst_element_get_bus(p.pipeline.get()));
    // The watch is a main-context source, so a SourceGuard can remove it. It also has its own
    // PeerRef, freed along with the source.
    p.bus_watch = SourceGuard(
        gst_bus_add_watch_full(bus.get(), G_PRIORITY_DEFAULT, on_bus, new_ref(p), [](gpointer d) { free_ref(d); }));
  }

  // ---- streaming-thread callbacks: copy what they need and hop to the main thread ----

  static void on_negotiation_needed(GstElement*, gpointer data) {
    on_peer(*static_cast<PeerRef*>(data), [](Impl& self, Peer& p) {
      if (!p.session.closed()) self.emit({{"kind", "voice.negotiation_needed"}, {"id", p.id}});
    });
  }

  static void on_ice_candidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    // The candidate text belongs to the signal emission, so it is copied before the hop.
    on_peer(*static_cast<PeerRef*>(data), [mline, cand = std::string(candidate ? candidate : "")](Impl& self, Peer& p) {
      json mid =
          mline < p.local_mids.size() && !p.local_mids[mline].empty() ? json(p.local_mids[mline]) : json(nullptr);
      self.emit({{"kind", "voice.ice_candidate"},
                 {"id", p.id},
                 {"candidate", cand},
                 {"sdp_mid", mid},
                 {"sdp_mline_index", mline}});
    });
  }

  static void on_state_notify(GstElement* webrtc, GParamSpec*, gpointer data) {
    GstWebRTCPeerConnectionState connection{};
    GstWebRTCICEConnectionState ice{};
    // Both notify signals arrive here and each reads both states, so the page gets a consistent
    // pair whichever one changed.
    g_object_get(webrtc, "connection-state", &connection, "ice-connection-state", &ice, nullptr);
    on_peer(*static_cast<PeerRef*>(data), [c = to_connection(connection), i = to_ice(ice)](Impl& self, Peer& p) {
      // Two notifications close together may have read the same pair; the second is not sent
      // again.
      if (p.session.closed() || (p.connection == c && p.ice == i)) return;
      p.connection = c;
      p.ice = i;
      self.emit_state(p);
    });
  }

  // The rest of the call goes on without this stream.
  static void leave_unplayed(const PeerRef& ref, GstPad* pad, const std::string& track, const std::string& why) {
    // The dropping probe goes on here, on the pad's own thread, before data can flow. The counter
    // and the log wait for the main thread, which owns them.
    discard_stream(pad);
    on_peer(ref, [why, track](Impl& self, Peer& p) {
      ++self.streams_refused;
      g_message("voice: peer %s: remote stream %s not played: %s", p.id.c_str(), track.c_str(), why.c_str());
    });
  }

  // Builds the playing branch right here, as the pad must be linked before data flows; only the
  // page's side of it waits for the main thread. Anything but Opus audio is left unplayed.
  static void on_pad_added(GstElement* webrtc, GstPad* pad, gpointer data) {
    // Remote media arrives on source pads; sink pads are the sending side.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    auto& ref = *static_cast<PeerRef*>(data);
    auto impl = ref.impl.lock();
    if (!impl) return;
    GCharPtr name(gst_pad_get_name(pad));
    const std::string track = name ? name.get() : "";
    // Caps are checked before anything is built, so a refused stream costs no elements.
    if (auto why = check_incoming_caps(rtp_caps_of(pad)); !why.empty()) return leave_unplayed(ref, pad, track, why);
    ElementPtr volume, sink;
    try {
      auto parent = ObjectPtr<GstObject>::adopt(gst_object_get_parent(GST_OBJECT(webrtc)));
      if (!parent) return;
      auto depay = make("rtpopusdepay"), decoder = make("opusdec"), convert = make("audioconvert"),
           resample = make("audioresample"), level = make("level");
      volume = make("volume");
      // The level element posts a message every 100 ms, the same pace as the timer in
      // start_levels.
      g_object_set(level.get(), "interval", static_cast<guint64>(100 * GST_MSECOND), "post-messages", TRUE, nullptr);
      if (impl->options.fake_sink) {
        sink = make("fakesink");
        // fakesink does not follow the clock by default; with sync it consumes audio at the pace a
        // real output would.
        g_object_set(sink.get(), "sync", TRUE, nullptr);
      } else {
        std::string device;
        {
          // Held just for copying the string, so the main thread does not wait while elements are
          // made.
          std::lock_guard lock(impl->device_mutex);
          device = impl->output_device;
        }
        // A chosen device is a sound-server sink; otherwise whichever output the system has.
        auto pulse = device.empty() ? ElementPtr() : ElementPtr::sink(gst_element_factory_make("pulsesink", nullptr));
        // gst_element_factory_make is called directly because a missing pulsesink is no error:
        // unlike make it does not throw, and the automatic sink takes over.
        if (pulse) {
          g_object_set(pulse.get(), "device", device.c_str(), nullptr);
          sink = std::move(pulse);
        } else {
          sink = make("autoaudiosink");
        }
      }
      // The level element comes before the volume element, so a muted or turned-down peer still
      // reports how loudly it speaks.
      if (auto why = attach_chain(GST_BIN(parent.get()), pad, {depay, decoder, convert, resample, level, volume, sink});
          !why.empty())
        throw std::runtime_error(why);
    } catch (const std::exception& e) {
      return leave_unplayed(ref, pad, track, e.what());  // nothing of the branch is left
    }
    // The elements already run at their defaults; the peer's volume and mute take effect when this
    // task runs. The captured owners keep both elements alive until then.
    on_peer(ref, [volume = std::move(volume), sink = std::move(sink), track](Impl& self, Peer& p) {
      p.volume = volume;
      p.sink = sink;
      p.has_track = true;
      self.apply_output(p);
      self.start_levels();
      // The pad's name makes the track id: pad "src_0" of peer "x" becomes "x-src_0".
      self.emit({{"kind", "voice.track"}, {"id", p.id}, {"track_id", p.id + "-" + track}});
    });
  }

  static GstPadProbeReturn on_encoded(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto& log = **static_cast<std::shared_ptr<MarkLog>*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    const GstClockTime end =
        GST_BUFFER_PTS(buffer) + (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
    std::lock_guard lock(log.mutex);
    // A mark is done once an encoded frame reaches past it. For a frame at 40 ms lasting 20 ms,
    // `end` is 60 ms: a mark at 45 ms is settled now, one at 60 ms waits for the next frame. The
    // queue is in time order, so the loop can stop at the first mark not yet reached.
    while (!log.pending.empty() && log.pending.front().first < end) {
      std::lock_guard out(log.out->mutex);
      // g_get_real_time counts microseconds since the epoch; divided by 1000 it matches the mark's
      // milliseconds. A mark of 5000 seen at 5030000 microseconds gives 30 ms.
      log.out->ms.push_back(static_cast<double>(g_get_real_time()) / 1000.0 - log.pending.front().second);
      if (log.out->ms.size() > kMaxMarkLatencies) log.out->ms.pop_front();
      log.pending.pop_front();
    }
    return GST_PAD_PROBE_OK;
  }

  // Bus watches run on the main context.
  static gboolean on_bus(GstBus*, GstMessage* message, gpointer data) {
    auto& ref = *static_cast<PeerRef*>(data);
    auto self = ref.impl.lock();
    Peer* p = self ? self->find(ref) : nullptr;
    // Continues even though the peer is gone, since removing the watch is bus_watch's job;
    // returning G_SOURCE_REMOVE would leave the guard holding a dead id.
    if (!p) return G_SOURCE_CONTINUE;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
      const GstStructure* s = gst_message_get_structure(message);
      if (s && gst_structure_has_name(s, "level")) p->level = peak_rms(s);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError* raw = nullptr;
      gst_message_parse_error(message, &raw, nullptr);
      // gst_message_parse_error hands over the GError, so it must be freed here.
      const GErrorPtr error(raw);
      const std::string reason = error ? error->message : "media pipeline error";
      g_warning("voice: peer %s failed: %s", p->id.c_str(), reason.c_str());
      const std::string id = p->id;
      // Not from inside this watch: closing the peer removes it.
      post_to_main([ref, id, reason] {
        auto s = ref.impl.lock();
        Peer* peer = s ? s->find(ref) : nullptr;
        // A failing pipeline often posts several errors. The first task closes the peer, and the
        // later ones stop here, so "voice.closed" is sent once.
        if (!peer) return;
        // The failed state goes out while the peer still exists, so the page sees it before the
        // closing event.
        peer->connection = Connection::Failed;
        s->emit_state(*peer);
        s->close_peer(id);
        s->emit({{"kind", "voice.closed"}, {"id", id}, {"reason", reason}});
      });
    }
    return G_SOURCE_CONTINUE;
  }

  // The element reports one RMS value in decibels for each channel, and the loudest counts: -30
  // and -20 give -20. Without the field the result is 0; with no channels the peak stays at minus
  // infinity.
  static double peak_rms(const GstStructure* s) {
    const GValue* rms = gst_structure_get_value(s, "rms");
    double peak = -INFINITY;
    if (!rms) return 0;
    // GValueArray is deprecated in GLib but is what the level element still puts in its message.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (G_VALUE_HOLDS(rms, g_value_array_get_type())) {
      auto* array = static_cast<GValueArray*>(g_value_get_boxed(rms));
      for (guint i = 0; array && i < array->n_values; ++i)
        peak = std::max(peak, g_value_get_double(g_value_array_get_nth(array, i)));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return linear_level(peak);
  }

  void start_levels() {
    // One timer serves all peers, so a second track finds it running and returns.
    if (std::exchange(levels_running, true)) return;
    levels_timer = SourceGuard(g_timeout_add_full(
        G_PRIORITY_DEFAULT, 100,
        [](gpointer data) -> gboolean {
          auto* weak = static_cast<std::weak_ptr<Impl>*>(data);
          auto self = weak->lock();
          if (!self) return G_SOURCE_REMOVE;
          json levels = json::object();
          for (const auto& [id, p] : self->peers)
            if (p->has_track) levels[id] = p->level;
          // With no peer playing the timer ends itself. The guard must release the id first
          // because GLib destroys the source on return, and clearing levels_running lets the next
          // track start a new timer.
          if (levels.empty()) {
            self->levels_running = false;
            self->levels_timer.release();
            return G_SOURCE_REMOVE;
          }
          self->emit({{"kind", "voice.levels"}, {"levels", levels}});
          return G_SOURCE_CONTINUE;
        },
        new std::weak_ptr<Impl>(weak_from_this()), [](gpointer d) { delete static_cast<std::weak_ptr<Impl>*>(d); }));
  }

  // ---- promises ----

  // What a promise reply carries back to the main thread.
  struct Settled {
    // Empty means success. A reply without content, as for setting a description, leaves all three
    // fields empty.
    std::string error;
    std::string sdp;
    StructurePtr stats;
  };
  using Then = std::function<void(Impl&, Peer&, Settled, Reply)>;
  // Shared by two callbacks that may both want to answer: on_promise and the promise's destroy
  // notify. Whichever flips `settled` first moves `then` and `reply` out, so the reply is used
  // once.
  struct PromiseContext {
    PeerRef ref;
    Then then;
    Reply reply;
    std::atomic<bool> settled{false};
  };

  // Answers `reply` on the main thread once webrtcbin settles the promise, or with an error when
  // the peer went away first.
  PromisePtr promise_for(const Peer& p, Reply reply, Then then) {
    auto* ctx = new PromiseContext{{weak_from_this(), p.id, p.generation}, std::move(then), std::move(reply)};
    return PromisePtr(gst_promise_new_with_change_func(on_promise, ctx, [](gpointer d) {
      auto* c = static_cast<PromiseContext*>(d);
      // Runs when the last reference to the promise goes. If `settled` is still false, nobody
      // answered, and the page would otherwise wait forever. The context is deleted here and
      // nowhere else.
      if (!c->settled.exchange(true)) finish(c->ref, std::move(c->then), std::move(c->reply), {"peer closed", {}, {}});
      delete c;
    }));
  }

  static void finish(const PeerRef& ref, Then then, Reply reply, Settled settled) {
    // std::function needs a copyable callable, but Settled holds a move-only StructurePtr, hence
    // the shared_ptr around it.
    post_to_main([ref, then = std::move(then), reply = std::move(reply),
                  settled = std::make_shared<Settled>(std::move(settled))]() mutable {
      auto self = ref.impl.lock();
      Peer* p = self ? self->find(ref) : nullptr;
      // The peer may have been closed or rebuilt between the promise settling and this task; the
      // caller still gets an answer.
      if (!p || p->session.closed()) return reply({"peer closed", {}});
      then(*self, *p, std::move(*settled), std::move(reply));
    });
  }

  static void on_promise(GstPromise* promise, gpointer data) {
    auto* ctx = static_cast<PromiseContext*>(data);
    if (ctx->settled.exchange(true)) return;
    Settled s;
    // The promise has settled by the time this callback runs, so the wait returns at once with the
    // result; interrupted and expired promises end up in this branch.
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
      s.error = "operation interrupted";
    } else if (const GstStructure* r = gst_promise_get_reply(promise)) {
      GError* raw = nullptr;
      // gst_structure_get returns a copy of the boxed error, owned by the caller.
      if (gst_structure_get(r, "error", G_TYPE_ERROR, &raw, nullptr)) {
        const GErrorPtr error(raw);
        s.error = error ? error->message : "media engine error";
      } else {
        GstWebRTCSessionDescription* desc = nullptr;
        // A reply has at most one of these fields, depending on the request; for other requests
        // `desc` stays null. The description is a copy and is freed by `owned`.
        for (const char* field : {"offer", "answer"})
          if (gst_structure_get(r, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr)) break;
        if (desc) {
          const SessionDescriptionPtr owned(desc);
          GCharPtr text(gst_sdp_message_as_text(owned->sdp));
          s.sdp = text.get();
        }
        // The reply belongs to the promise and goes with it, so the stats task needs its own copy.
        s.stats.reset(gst_structure_copy(r));
      }
    }
    finish(ctx->ref, std::move(ctx->then), std::move(ctx->reply), std::move(s));
  }

  // ---- operations ----

  void create_description(Peer& p, bool offer, Reply reply) {
    // The created text is also remembered as last_offer or last_answer, because a later set-local
    // request may come without any SDP and means this one.
    auto promise = promise_for(p, std::move(reply), [offer](Impl&, Peer& p, Settled s, Reply reply) {
      if (!s.error.empty()) return reply({s.error, {}});
      if (s.sdp.empty()) return reply({"the media engine made no description", {}});
      (offer ? p.last_offer : p.last_answer) = s.sdp;
      reply({{}, {{"type", offer ? "offer" : "answer"}, {"sdp", s.sdp}}});
    });
    // webrtcbin keeps its own reference to the promise while it works, so ours can go when this
    // function returns.
    g_signal_emit_by_name(p.webrtc, offer ? "create-offer" : "create-answer", nullptr, promise.get());
  }

  // webrtcbin 1.22 refuses rollback descriptions in have-local-offer and have-remote-offer, the
  // only states where one means something. A peer that never completed an exchange has nothing
  // worth keeping: it gets a fresh webrtcbin, back in stable with nothing set, as a rollback
  // leaves it. Afterwards (renegotiating a live call) it is refused.
  // Empty, or why the peer could not be rolled back; a peer whose pipeline did not restart is
  // closed (and `p` gone).
  std::string roll_back(Peer& p) {
    if (p.negotiated) return "rollback is not supported once a negotiation completed";
    // The watch belongs to the old pipeline's bus and is removed before that pipeline is stopped
    // and replaced.
    p.bus_watch.reset();
    gst_element_set_state(p.pipeline.get(), GST_STATE_NULL);
    // Raised before build_pipeline because the new handlers copy it. Candidates, states and
    // promise replies from the old webrtcbin then no longer match, and pending requests are
    // answered "peer closed".
    ++p.generation;
    // What the negotiation and the old pipeline produced is reset, while the id, config, sending
    // flag and output settings carry over to the rebuilt peer.
    p.session = PeerSession();
    p.webrtc = p.appsrc = nullptr;
    p.volume = {};
    p.sink = {};
    p.has_track = false;
    p.level = 0;
    p.connection = Connection::New;
    p.ice = IceConnection::New;
    p.last_offer.clear();
    p.last_answer.clear();
    p.local_mids.clear();
    // A new pipeline has a new running time, so a position counted on the old one would be
    // meaningless.
    p.next_pts = GST_CLOCK_TIME_NONE;
    try {
      build_pipeline(p);
    } catch (const std::exception& e) {
      g_warning("voice: %s", e.what());
      p.webrtc = nullptr;  // half built: not started
    }
    if (!p.webrtc || gst_element_set_state(p.pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      // close_peer destroys `p`, so the id is copied for the event that follows.
      const std::string id = p.id;
      close_peer(id);
      emit({{"kind", "voice.closed"}, {"id", id}, {"reason", "the media pipeline did not restart"}});
      return "the media pipeline did not restart";
    }
    emit_state(p);
    return {};
  }

  void set_description(Peer& p, const Description& d, bool local, Reply reply) {
    if (d.type == SdpType::Rollback) {
      const auto why = roll_back(p);
      return reply({why, why.empty() ? json(nullptr) : json()});
    }
    // An offer over our own (glare, polite side): rolled back first, as browsers do.
    if (!local && d.type == SdpType::Offer && p.session.signaling() == Signaling::HaveLocalOffer)
      if (auto why = roll_back(p); !why.empty()) return reply({why, {}});
    // `p` is still valid here: a rollback that failed, and may have destroyed the peer, has
    // already returned.
    std::string sdp = d.sdp;
    if (local && sdp.empty() && d.type != SdpType::Rollback)
      sdp = d.type == SdpType::Offer ? p.last_offer : p.last_answer;
    if (local && sdp.empty() && d.type != SdpType::Rollback) return reply({"no description was created to set", {}});
    GstSDPMessage* raw = nullptr;
    gst_sdp_message_new(&raw);
    // Owns the message through the early returns below; release() then passes it on to the session
    // description.
    SdpMessagePtr message(raw);
    if (d.type != SdpType::Rollback && gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()),
                                                                    sdp.size(), message.get()) != GST_SDP_OK)
      return reply({"SDP could not be parsed", {}});
    // Parsing alone does not prove there is anything to negotiate, since text without an m= line
    // can get through it.
    if (d.type != SdpType::Rollback && gst_sdp_message_medias_len(message.get()) == 0)
      return reply({"SDP has no media section", {}});
    const auto type = d.type == SdpType::Offer    ? GST_WEBRTC_SDP_TYPE_OFFER
                      : d.type == SdpType::Answer ? GST_WEBRTC_SDP_TYPE_ANSWER
                                                  : GST_WEBRTC_SDP_TYPE_ROLLBACK;
    SessionDescriptionPtr desc(gst_webrtc_session_description_new(type, message.release()));
    // Copied because the callback runs later, when the caller's `d` is gone. It holds the text
    // really used, which may have come from last_offer or last_answer.
    const Description applied{d.type, sdp};
    // The session state moves on only after webrtcbin has accepted the description; on an error it
    // stays as it was and the page gets the reason.
    auto promise = promise_for(p, std::move(reply), [local, applied](Impl& self, Peer& p, Settled s, Reply reply) {
      if (!s.error.empty()) return reply({s.error, {}});
      if (local) {
        p.session.apply_set_local(applied.type);
        if (applied.type != SdpType::Rollback) p.local_mids = media_mids(applied.sdp);
      } else {
        p.session.apply_set_remote(applied);
      }
      // An answer applied on either side completes the exchange, and from then on roll_back
      // refuses.
      if (applied.type == SdpType::Answer) p.negotiated = true;
      self.emit_state(p);
      reply({{}, nullptr});
    });
    g_signal_emit_by_name(p.webrtc, local ? "set-local-description" : "set-remote-description", desc.get(),
                          promise.get());
  }

  void get_stats(Peer& p, Reply reply) {
    auto promise = promise_for(p, std::move(reply), [](Impl&, Peer& p, Settled s, Reply reply) {
      if (!s.error.empty()) return reply({s.error, {}});
      std::uint64_t bytes_in = 0, packets_in = 0, bytes_out = 0, packets_out = 0;
      const GstStructure* all = s.stats.get();
      // Each statistic is a nested structure, and other fields are skipped. Streams of the same
      // direction are added up: two inbound ones with 1000 and 500 bytes report 1500.
      for (int i = 0; all && i < gst_structure_n_fields(all); ++i) {
        const GValue* v = gst_structure_get_value(all, gst_structure_nth_field_name(all, i));
        if (!v || !GST_VALUE_HOLDS_STRUCTURE(v)) continue;
        const GstStructure* stat = gst_value_get_structure(v);
        GstWebRTCStatsType type{};
        if (!gst_structure_get(stat, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr)) continue;
        if (type == GST_WEBRTC_STATS_INBOUND_RTP) {
          bytes_in += number_field(stat, "bytes-received");
          packets_in += number_field(stat, "packets-received");
        } else if (type == GST_WEBRTC_STATS_OUTBOUND_RTP) {
          bytes_out += number_field(stat, "bytes-sent");
          packets_out += number_field(stat, "packets-sent");
        }
      }
      reply({{},
             {{"connection_state", connection_name(p.connection)},
              {"ice_connection_state", ice_connection_name(p.ice)},
              {"signaling_state", signaling_name(p.session.signaling())},
              {"inbound", {{"bytes_received", bytes_in}, {"packets_received", packets_in}, {"audio_level", p.level}}},
              {"outbound", {{"bytes_sent", bytes_out}, {"packets_sent", packets_out}}}}});
    });
    g_signal_emit_by_name(p.webrtc, "get-stats", nullptr, promise.get());
  }

  Result add_candidate(Peer& p, const json& args) {
    const auto c = parse_candidate(args);
    if (!c) return {c.error, {}};
    if (auto why = p.session.check_add_candidate(*c); !why.empty()) return {why, {}};
    // Answered as a success without reaching webrtcbin, so the page need not treat these
    // candidates specially.
    if (c->end_of_candidates() || is_mdns_candidate(c->candidate)) return {{}, nullptr};
    p.session.apply_add_candidate(*c);
    // The dereference relies on check_add_candidate having refused a candidate that matches no
    // m-line; keep that check ahead of it.
    const unsigned mline = *candidate_mline(*c, p.session.remote_mids());
    g_signal_emit_by_name(p.webrtc, "add-ice-candidate", mline, c->candidate.c_str());
    return {{}, nullptr};
  }

  Result audio_frames(const json& args) {
    // Checked before parsing, so a flood of calls costs little. A dropped call still succeeds for
    // the page; it shows in frames_dropped and in a single warning.
    if (!limiter.admit(std::chrono::steady_clock::now())) {
      ++frames_dropped;
      if (!std::exchange(warned_rate, true))
        g_warning("voice: audio frames above %d per second dropped", kMaxFrameCallsPerSecond);
      return {{}, nullptr};
    }
    auto frame = parse_audio_frames(args);
    if (!frame) return {frame.error, {}};
    ++frames_in;
    // One mark is followed through a single peer, the first that gave the buffer a valid time, so
    // sending to three peers does not count the same mark three times.
    bool marked = false;
    for (auto& [id, p] : peers) {
      if (!p->sending || !p->appsrc || p->session.closed()) continue;
      const GstClockTime pts = push_frame(*p, frame->samples);
      if (frame->mark_ms && !marked && GST_CLOCK_TIME_IS_VALID(pts)) {
        std::lock_guard lock(p->marks->mutex);
        p->marks->pending.emplace_back(pts, *frame->mark_ms);
        // Keeps the queue bounded if the encoder puts nothing out.
        if (p->marks->pending.size() > kMaxMarkLatencies) p->marks->pending.pop_front();
        marked = true;
      }
    }
    return {{}, nullptr};
  }

  // Returns the running time given to the buffer, or none when the pipeline has no clock yet.
  GstClockTime push_frame(Peer& p, const std::vector<std::int16_t>& samples) {
    const ClockPtr clock(gst_element_get_clock(p.pipeline.get()));
    if (!clock) return GST_CLOCK_TIME_NONE;
    // Running time is clock time minus base time: a clock at 12 s with a base of 10 s gives 2 s.
    const GstClockTime now = gst_clock_get_time(clock.get()) - gst_element_get_base_time(p.pipeline.get());
    // Calls that arrive close together (a batch) follow on from the previous one.
    GstClockTime pts = now;
    // Two 20 ms frames arriving at 1000 and 1001 ms are stamped 1000 and 1020, so they do not
    // overlap. Once the stamps would run 200 ms or more ahead, the next frame starts again at the
    // present. Testing next_pts > now first keeps the unsigned subtraction from wrapping.
    if (GST_CLOCK_TIME_IS_VALID(p.next_pts) && p.next_pts > now && p.next_pts - now < 200 * GST_MSECOND)
      pts = p.next_pts;
    // Length in nanoseconds, scaled without overflow in between; kSampleRate / 50 samples give 20
    // ms.
    const GstClockTime duration = gst_util_uint64_scale(samples.size(), GST_SECOND, kSampleRate);
    GstBuffer* buffer = gst_buffer_new_memdup(samples.data(), samples.size() * sizeof(std::int16_t));
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DURATION(buffer) = duration;
    p.next_pts = pts + duration;
    gst_app_src_push_buffer(GST_APP_SRC(p.appsrc), buffer);  // takes the buffer
    return pts;
  }

  json output_devices() {
    auto monitor = ObjectPtr<GstDeviceMonitor>::adopt(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Audio/Sink", nullptr);
    json out = json::array();
    // The monitor is never started, so this call probes the devices once and returns a list that
    // we own.
    DeviceListPtr devices(gst_device_monitor_get_devices(monitor.get()));
    for (GList* l = devices.get(); l; l = l->next) {
      auto* device = GST_DEVICE(l->data);
      std::string id;
      // Not every device class has this property, and reading an unknown one would raise a GLib
      // warning. Devices without it are left out of the list, as the page would have no id to
      // choose them by.
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar* name = nullptr;
        g_object_get(device, "internal-name", &name, nullptr);
        GCharPtr owned(name);
        if (owned) id = owned.get();
      }
      GCharPtr label(gst_device_get_display_name(device));
      if (!id.empty()) out.push_back({{"id", id}, {"label", label ? label.get() : id.c_str()}});
    }
    return out;
  }

  // The sink itself, or the sound-server sink an automatic sink picked.
  static void move_to_device(GstElement* sink, const std::string& device) {
    const char* value = device.empty() ? nullptr : device.c_str();
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "device")) {
      g_object_set(sink, "device", value, nullptr);
      return;
    }
    if (!GST_IS_BIN(sink)) return;
    // An automatic sink is a bin around the sink it picked, so the search goes through its
    // children at any depth and sets each one that has a "device" property.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
      auto* child = GST_ELEMENT(g_value_get_object(&item));
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(child), "device"))
        g_object_set(child, "device", value, nullptr);
      // Drops the reference to the child held by the value before the next round reuses it.
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
  }

  void close_peer(std::string_view id) {
    const auto it = peers.find(id);
    if (it == peers.end()) return;
    // Taken out of the map before shutdown, so tasks still queued for this peer no longer find it.
    // The local owner keeps it alive until the pipeline has stopped.
    auto peer = std::move(it->second);
    peers.erase(it);
    peer->session.close();
    peer->bus_watch.reset();
    // Stops and joins the streaming threads; the signal handlers' data goes with webrtcbin.
    gst_element_set_state(peer->pipeline.get(), GST_STATE_NULL);
  }

  void close_all() {
    // The ids are copied first because close_peer erases from the map being walked.
    std::vector<std::string> ids_;
    for (const auto& [id, p] : peers) ids_.push_back(id);
    for (const auto& id : ids_) close_peer(id);
    levels_timer.reset();
    levels_running = false;
    deafened = false;  // a new page states its own
  }

  // Works in two stages: the first switch handles operations that need no live peer, the second
  // those on a peer that must exist and be open. Each path ends in one reply, given here or passed
  // on to a promise.
  void call(Op op, const json& args, Reply reply) {
    // Operations on no peer, or on one that may be gone.
    switch (op) {
      case Op::VoicePeerCreate: return reply(create(args));
      case Op::VoiceAudioFrames: return reply(audio_frames(args));
      case Op::VoiceReset:
        close_all();
        return reply({{}, nullptr});
      case Op::VoiceSetDeafened: {
        const auto d = parse_flag(args, "deafened");
        if (!d) return reply({d.error, {}});
        deafened = *d;
        // Reaches tracks already playing; later ones pick up the flag in apply_output.
        for (auto& [id, p] : peers) apply_output(*p);
        return reply({{}, nullptr});
      }
      case Op::VoiceOutputDevices: return reply({{}, output_devices()});
      case Op::VoiceSetOutputDevice: {
        const auto d = parse_output_device(args);
        if (!d) return reply({d.error, {}});
        std::string device = *d;
        if (!device.empty()) {
          // A device that is no longer present is not an error: the choice falls back to the
          // automatic output.
          const json known = output_devices();
          if (std::none_of(known.begin(), known.end(), [&](const json& k) { return k["id"] == device; }))
            device.clear();
        }
        {
          std::lock_guard lock(device_mutex);
          output_device = device;
        }
        // Playing branches are switched over here, while branches built later read output_device
        // themselves.
        for (auto& [id, p] : peers)
          if (p->sink) move_to_device(p->sink.get(), device);
        return reply({{}, nullptr});
      }
      case Op::VoiceGetStats:
        // With an id the request is about one peer and goes on to the second switch; without one,
        // the totals of the host are returned.
        if (args.contains("id") && !args["id"].is_null()) break;
        {
          std::lock_guard lock(latencies->mutex);
          return reply({{},
                        {{"peers", peers.size()},
                         {"frames_in", frames_in},
                         {"frames_dropped", frames_dropped},
                         {"streams_refused", streams_refused},
                         {"mark_latencies_ms", json(latencies->ms)}}});
        }
      case Op::VoicePeerClose: {
        const auto id = parse_peer_id(args);
        if (id) close_peer(*id);
        return reply({{}, nullptr});  // unknown or closed already: nothing to do
      }
      default: break;
    }

    // Tested before the id is parsed, so a foreign operation is named as such instead of failing
    // over a missing peer id.
    if (operation(op).group != OpGroup::Voice) return reply({"unknown voice operation", {}});
    const auto id = parse_peer_id(args);
    if (!id) return reply({id.error, {}});
    Peer* p = find(*id);
    if (!p) return reply({"unknown peer id", {}});
    if (auto why = p->session.check_open(); !why.empty()) return reply({why, {}});

    switch (op) {
      case Op::VoiceCreateOffer:
        if (auto why = p->session.check_create_offer(); !why.empty()) return reply({why, {}});
        return create_description(*p, true, std::move(reply));
      case Op::VoiceCreateAnswer:
        if (auto why = p->session.check_create_answer(); !why.empty()) return reply({why, {}});
        return create_description(*p, false, std::move(reply));
      case Op::VoiceSetLocalDescription:
      case Op::VoiceSetRemoteDescription: {
        const bool local = op == Op::VoiceSetLocalDescription;
        const auto d = parse_description(args, local);
        if (!d) return reply({d.error, {}});
        const auto why = local ? p->session.check_set_local(d->type) : p->session.check_set_remote(d->type);
        if (!why.empty()) return reply({why, {}});
        return set_description(*p, *d, local, std::move(reply));
      }
      case Op::VoiceAddIceCandidate: return reply(add_candidate(*p, args));
      case Op::VoiceRestartIce:
        // webrtcbin 1.22 cannot restart ICE (no such offer option): the page still gets the
        // renegotiation it expects, which keeps the transport as it is.
        on_peer(PeerRef{weak_from_this(), p->id, p->generation}, [](Impl& self, Peer& p) {
          if (!p.session.closed()) self.emit({{"kind", "voice.negotiation_needed"}, {"id", p.id}});
        });
        // Answered straight away; the negotiation event follows from a posted task.
        return reply({{}, nullptr});
      case Op::VoiceSetTrack: {
        const auto s = parse_flag(args, "sending");
        if (!s) return reply({s.error, {}});
        // Only decides whether audio_frames feeds this peer. The pipeline is left alone, so
        // switching it needs no new negotiation.
        p->sending = *s;
        return reply({{}, nullptr});
      }
      case Op::VoiceSetOutput: {
        const auto o = parse_output(args);
        if (!o) return reply({o.error, {}});
        // Kept even when no track has arrived yet, and applied as soon as one does.
        p->output = *o;
        apply_output(*p);
        return reply({{}, nullptr});
      }
      case Op::VoiceGetStats: return get_stats(*p, std::move(reply));
      default: break;
    }
    reply({"unknown voice operation", {}});
  }
};

// The check runs once per process and its outcome, good or bad, is kept for later calls. `why` may
// be null; on success it receives an empty string.
bool MediaPeers::init(std::string* why) {
  static const std::string failure = [] {
    GError* raw = nullptr;
    if (!gst_init_check(nullptr, nullptr, &raw)) {
      const GErrorPtr error(raw);
      return std::string(error ? error->message : "GStreamer did not start");
    }
    // Finds out up front what make would otherwise throw about in the middle of a call. pulsesink
    // and autoaudiosink are not on the list: if neither can be made, the incoming stream is left
    // unplayed.
    for (const char* factory : {"webrtcbin", "appsrc", "opusenc", "opusdec", "rtpopuspay", "rtpopusdepay", "level",
                                "volume", "audioconvert", "audioresample", "fakesink"}) {
      auto f = ObjectPtr<GstElementFactory>::adopt(gst_element_factory_find(factory));
      if (!f) return std::string("missing media element ") + factory;
    }
    return std::string();
  }();
  if (why) *why = failure;
  return failure.empty();
}

MediaPeers::MediaPeers(Emit emit, Options options) : impl_(std::make_shared<Impl>()) {
  impl_->emit = std::move(emit);
  impl_->options = options;
}

// Stops the pipelines explicitly instead of leaving it to the last reference to Impl, which a
// running callback may hold for a moment.
MediaPeers::~MediaPeers() { impl_->close_all(); }

void MediaPeers::call(Op op, const nlohmann::json& args, Reply reply) {
  // Shared because std::function copies its callable: every copy of `once` sees the same flag. An
  // operation that throws after it has answered therefore does not cause a second reply from the
  // catch below.
  auto answered = std::make_shared<bool>(false);
  Reply once = [answered, reply = std::move(reply)](Result r) {
    if (!std::exchange(*answered, true)) reply(std::move(r));
  };
  try {
    impl_->call(op, args, once);
  } catch (const std::exception& e) {
    g_warning("voice: %s failed: %s", operation(op).name.data(), e.what());
    once({"host error", {}});
  }
}

void MediaPeers::close_all() { impl_->close_all(); }

size_t MediaPeers::live_peers() const { return impl_->peers.size(); }

// Counts direct children of the pipeline: 6 for a sending peer (webrtcbin and five elements), 1
// for one that only receives, and 7 more for each playing branch. An unknown peer gives 0.
size_t MediaPeers::pipeline_elements(std::string_view id) const {
  const auto it = impl_->peers.find(id);
  if (it == impl_->peers.end() || !it->second->pipeline) return 0;
  GstBin* bin = GST_BIN(it->second->pipeline.get());
  GST_OBJECT_LOCK(bin);  // streaming threads add playing branches
  const size_t n = static_cast<size_t>(bin->numchildren);
  GST_OBJECT_UNLOCK(bin);
  return n;
}

}  // namespace qn
