/*
 * Exercises the bridge between GStreamer pads and the voice code against real GStreamer objects,
 * without a network or a peer. Caps strings become pads, whose facts rtp_caps_of reads and
 * voice::check_incoming_caps judges. Chains of real elements go through attach_chain in a running
 * pipeline, which must end up with the whole chain or with nothing of it. A last test pushes data
 * into an unlinked pad before and after discard_stream. The tests share only the GStreamer
 * initialisation, and each builds its own pads and pipeline.
 */
#include "platform/media_chain.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace qn {
namespace {

// Base of every suite here that touches GStreamer. gst_init must run before other GStreamer calls,
// and calling it again for the next derived suite does nothing.
class GstTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

// A free-standing source pad that can produce `caps` only, as webrtcbin's pads carry RTP caps.
PadPtr source_pad(const char* caps) {
  // The template takes its own reference to the caps, so this one may go when the function
  // returns. The same holds for the template once the pad has been made from it.
  const CapsPtr c(gst_caps_from_string(caps));
  auto templ = ObjectPtr<GstPadTemplate>::sink(gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, c.get()));
  return PadPtr::sink(gst_pad_new_from_template(templ.get(), "src"));
}

// A missing plugin shows up here as a null element, reported under its factory name. EXPECT does
// not stop the test, so the null is still returned to the caller.
ElementPtr element(const char* factory) {
  auto e = ElementPtr::sink(gst_element_factory_make(factory, nullptr));
  EXPECT_TRUE(e) << factory;
  return e;
}

constexpr const char* kOpus = "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=111";
constexpr const char* kVp8 = "application/x-rtp,media=video,encoding-name=VP8,clock-rate=90000,payload=96";

// One caps string and whether the stream it describes should be played.
struct CapsCase {
  const char* name;
  const char* caps;
  bool played;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const CapsCase& c, std::ostream* os) { *os << c.name; }

class PadCaps : public GstTest, public ::testing::WithParamInterface<CapsCase> {};

// Covers two steps at once: reading the caps from a pad that has not negotiated any, then judging
// them. An empty reason means the stream is played.
TEST_P(PadCaps, FactsReachTheDecision) {
  const auto pad = source_pad(GetParam().caps);
  const auto why = voice::check_incoming_caps(rtp_caps_of(pad.get()));
  EXPECT_EQ(why.empty(), GetParam().played) << why;
}

// Fields of the wrong type, lists of values and several structures must all lead to a refusal. In
// two_structures the first structure alone would pass, so the case fails if only the first one is
// looked at. GoogleTest allows only letters, digits and underscores in the names, and they must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Table, PadCaps,
    ::testing::Values(CapsCase{"opus", kOpus, true},
                      CapsCase{"opus_lower_case", "application/x-rtp,media=audio,encoding-name=opus,clock-rate=48000", true},
                      CapsCase{"vp8", kVp8, false},
                      CapsCase{"no_clock_rate", "application/x-rtp,media=audio,encoding-name=OPUS", false},
                      CapsCase{"clock_rate_as_text",
                               "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=(string)48000", false},
                      CapsCase{"media_as_number",
                               "application/x-rtp,media=(int)1,encoding-name=OPUS,clock-rate=48000", false},
                      CapsCase{"not_fixed",
                               "application/x-rtp,media=audio,encoding-name={OPUS,VP8},clock-rate=48000", false},
                      CapsCase{"two_structures", "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000;"
                                                 "application/x-rtp,media=video,encoding-name=VP8,clock-rate=90000",
                               false},
                      CapsCase{"any", "ANY", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The template names neither media nor codec, so "video" and "VP8" can only come from the caps
// event stored on the pad.
TEST_F(GstTest, CurrentCapsComeBeforeWhatThePadCouldProduce) {
  const auto pad = source_pad("application/x-rtp");
  // A new pad is inactive and refuses data and serialized events until it is activated.
  ASSERT_TRUE(gst_pad_set_active(pad.get(), TRUE));
  // Stream-start has to come before caps in GStreamer's order of sticky events. The pad has no
  // peer, yet it keeps both events, and its current caps are read from the stored one.
  gst_pad_push_event(pad.get(), gst_event_new_stream_start("s"));
  gst_pad_push_event(pad.get(), gst_event_new_caps(CapsPtr(gst_caps_from_string(kVp8)).get()));
  const auto caps = rtp_caps_of(pad.get());
  EXPECT_EQ(caps.media, "video");
  EXPECT_EQ(caps.encoding_name, "VP8");
  EXPECT_EQ(caps.clock_rate, 90000);
  gst_pad_set_active(pad.get(), FALSE);
}

// One attempt to attach a chain: the elements to create, in order, the caps of the remote pad, and
// the expected outcome.
struct ChainCase {
  const char* name;
  std::vector<const char*> factories;
  const char* pad_caps;
  // Runs after the elements exist and before the attempt, to set properties or to give an element
  // another parent in advance.
  std::function<void(std::vector<ElementPtr>&, GstBin* elsewhere)> prepare;  // may be empty
  bool attached;
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class AttachChain : public GstTest, public ::testing::WithParamInterface<ChainCase> {};

// Success is judged by child count, parents and the link of the remote pad. Failure must restore
// the earlier count and leave each element stopped, without a parent and held by the test alone.
TEST_P(AttachChain, AttachesWholeOrLeavesNothing) {
  const auto& c = GetParam();
  const auto pipeline = ElementPtr::sink(gst_pipeline_new(nullptr));
  // A second bin, outside the pipeline, that can own an element before the attempt.
  const auto elsewhere = ElementPtr::sink(gst_bin_new(nullptr));
  GstBin* bin = GST_BIN(pipeline.get());
  // A running pipeline, as a peer's is when a remote stream arrives.
  gst_bin_add(bin, element("identity").get());
  // Only FAILURE is wrong here, since a state change may also report that it is still in progress.
  ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  // Counts the identity element, so before is 1 and a chain of four must bring the count to 5.
  const guint before = bin->numchildren;

  // The vector keeps its own reference to every element, so they can still be inspected after a
  // failed attempt has removed them from the bin.
  std::vector<ElementPtr> chain;
  for (const char* f : c.factories) chain.push_back(element(f));
  if (c.prepare) c.prepare(chain, GST_BIN(elsewhere.get()));
  const auto src = source_pad(c.pad_caps);
  const auto why = attach_chain(bin, src.get(), chain);

  if (c.attached) {
    EXPECT_EQ(why, "");
    EXPECT_EQ(bin->numchildren, before + chain.size());
    EXPECT_TRUE(gst_pad_is_linked(src.get()));
    for (const auto& e : chain) EXPECT_EQ(GST_OBJECT_PARENT(e.get()), GST_OBJECT(bin));
  } else {
    EXPECT_NE(why, "");
    EXPECT_EQ(bin->numchildren, before);
    EXPECT_FALSE(gst_pad_is_linked(src.get()));
    // Queued messages hold their senders.
    gst_bus_set_flushing(BusPtr::adopt(gst_element_get_bus(pipeline.get())).get(), TRUE);
    // With the bus flushed, a count of 1 is the vector's own reference. Anything higher means the
    // failed attempt left something holding the element.
    for (const auto& e : chain) {
      if (GST_OBJECT_PARENT(e.get()) == GST_OBJECT(elsewhere.get())) continue;  // not ours to undo
      EXPECT_EQ(GST_OBJECT_PARENT(e.get()), nullptr) << GST_OBJECT_NAME(e.get());
      EXPECT_EQ(GST_STATE(e.get()), GST_STATE_NULL) << GST_OBJECT_NAME(e.get());
      EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(e.get()), 1) << GST_OBJECT_NAME(e.get()) << " is still held";
    }
  }
  // Only the successful case leaves a link to undo.
  if (gst_pad_is_linked(src.get())) gst_pad_unlink(src.get(), GST_PAD_PEER(src.get()));
  // GStreamer requires elements to be in the NULL state before their last reference goes, so the
  // pipeline is stopped before the pointers are released.
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

// No buffer ever arrives in these tests, so a sink with async on would wait for its first one and
// never finish changing state. The closing nullptr ends the variable argument list of
// g_object_set.
const auto kSinkNoSync = [](std::vector<ElementPtr>& chain, GstBin*) {
  g_object_set(chain.back().get(), "sync", FALSE, "async", FALSE, nullptr);
};

// Each refused row stops at a different stage. VP8 caps do not fit the Opus depayloader, decoded
// audio does not fit rtpopuspay, filesink cannot open a path in a directory that does not exist,
// and an element that already has a parent cannot be added to another bin. The empty chain is
// refused as well.
INSTANTIATE_TEST_SUITE_P(
    Table, AttachChain,
    ::testing::Values(
        ChainCase{"opus_branch", {"rtpopusdepay", "opusdec", "audioconvert", "fakesink"}, kOpus, kSinkNoSync, true},
        // Started, then the remote pad refuses to link: the elements are stopped and removed.
        ChainCase{"remote_pad_does_not_link", {"rtpopusdepay", "opusdec", "audioconvert", "fakesink"}, kVp8,
                  kSinkNoSync, false},
        ChainCase{"elements_do_not_link", {"rtpopusdepay", "opusdec", "rtpopuspay", "fakesink"}, kOpus,
                  kSinkNoSync, false},
        ChainCase{"sink_does_not_start",
                  {"rtpopusdepay", "opusdec", "filesink"},
                  kOpus,
                  [](std::vector<ElementPtr>& chain, GstBin*) {
                    g_object_set(chain.back().get(), "location", "/nonexistent/quillnest/out", "async", FALSE,
                                 nullptr);
                  },
                  false},
        ChainCase{"an_element_cannot_be_added",
                  {"rtpopusdepay", "opusdec", "fakesink"},
                  kOpus,
                  [](std::vector<ElementPtr>& chain, GstBin* elsewhere) { gst_bin_add(elsewhere, chain[1].get()); },
                  false},
        ChainCase{"nothing_to_attach", {}, kOpus, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An unlinked pad answers NOT_LINKED, and a source that gets this answer normally stops with an
// error. After discard_stream the pad is still unlinked but must answer OK. Single buffers and
// buffer lists take different push calls, so both are tried.
TEST_F(GstTest, ADiscardedStreamIsDroppedAtItsPad) {
  const auto pad = source_pad(kVp8);
  ASSERT_TRUE(gst_pad_set_active(pad.get(), TRUE));
  EXPECT_EQ(gst_pad_push(pad.get(), gst_buffer_new()), GST_FLOW_NOT_LINKED) << "what would stop the pipeline";
  discard_stream(pad.get());
  EXPECT_EQ(gst_pad_push(pad.get(), gst_buffer_new()), GST_FLOW_OK);
  EXPECT_EQ(gst_pad_push_list(pad.get(), gst_buffer_list_new()), GST_FLOW_OK);
  gst_pad_set_active(pad.get(), FALSE);
}

}  // namespace
}  // namespace qn
