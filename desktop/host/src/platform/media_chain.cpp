/*
 * Reads the RTP facts of a remote stream from its pad, and either attaches a playing branch to
 * that pad or drops what it delivers. attach_chain works in stages (add, link, start, then join
 * the source pad) and undoes the earlier stages when one fails.
 */
#include "platform/media_chain.hpp"

namespace qn {

voice::RtpCaps rtp_caps_of(GstPad* pad) {
  voice::RtpCaps out;
  CapsPtr caps(gst_pad_get_current_caps(pad));
  if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
  // Only fixed caps give one definite value per field; otherwise the result stays at its defaults
  // and the caller's check decides.
  if (!caps || !gst_caps_is_fixed(caps.get())) return out;
  const GstStructure* s = gst_caps_get_structure(caps.get(), 0);
  out.name = gst_structure_get_name(s);
  if (const char* media = gst_structure_get_string(s, "media")) out.media = media;
  if (const char* codec = gst_structure_get_string(s, "encoding-name")) out.encoding_name = codec;
  if (int rate = 0; gst_structure_get_int(s, "clock-rate", &rate)) out.clock_rate = rate;
  return out;
}

std::string attach_chain(GstBin* bin, GstPad* src, const std::vector<ElementPtr>& chain) {
  std::vector<GstElement*> added;
  const auto undo = [&](std::string why) {
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
      // An element must be in the NULL state before its last reference goes, so it is stopped
      // before removal.
      gst_element_set_state(*it, GST_STATE_NULL);
      gst_bin_remove(bin, *it);  // unlinks it; our reference keeps it until `chain` goes
    }
    return why;
  };
  if (chain.empty()) return "no element to play the stream";
  for (const auto& e : chain) {
    if (!e || !gst_bin_add(bin, e.get())) return undo("cannot add a media element");
    added.push_back(e.get());
  }
  for (size_t i = 1; i < chain.size(); ++i)
    if (!gst_element_link(chain[i - 1].get(), chain[i].get())) return undo("cannot link the playing branch");
  // Downstream first, so that nothing pushes into an element that is not running yet.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (!gst_element_sync_state_with_parent(it->get())) return undo("the playing branch did not start");
  const auto sinkpad = PadPtr::adopt(gst_element_get_static_pad(chain.front().get(), "sink"));
  // Joined last, when the whole branch is linked and started, so the first buffer finds it ready.
  if (!sinkpad || gst_pad_link(src, sinkpad.get()) != GST_PAD_LINK_OK) return undo("cannot link the remote stream");
  return {};
}

void discard_stream(GstPad* src) {
  gst_pad_add_probe(
      src, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
      [](GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_DROP; }, nullptr, nullptr);
}

}  // namespace qn
