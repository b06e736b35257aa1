#pragma once
// Pieces of a peer's pipeline that act on one remote stream: the facts its caps give and the
// branch that plays it.
#include <string>
#include <vector>

#include "core/peer_session.hpp"
#include "platform/gst_ptr.hpp"

namespace qn {

// The caps `pad` carries, or else the ones it can produce, as the incoming-stream decision reads them.
voice::RtpCaps rtp_caps_of(GstPad* pad);

// Adds `chain` to `bin`, links it in order, brings it to the bin's state and links `src` to its
// first element. Empty on success; otherwise why, and every element it added has been stopped
// and taken out of `bin` again.
std::string attach_chain(GstBin* bin, GstPad* src, const std::vector<ElementPtr>& chain);

// Drops whatever `src` pushes from now on. A webrtcbin source pad left unlinked would fail the
// whole pipeline (not-linked) at its first buffer; this keeps a refused stream to its own pad.
void discard_stream(GstPad* src);

}  // namespace qn
