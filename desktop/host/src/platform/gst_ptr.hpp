#pragma once
// Owners for GStreamer resources, beside the GObject ones; apart so that only the media adapter
// needs GStreamer's headers.
#define GST_USE_UNSTABLE_API  // webrtcbin's library has no stable API yet
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include "platform/gobject_ptr.hpp"

namespace qn {

// GstObject, GstElement, GstBus, GstPad, GstDeviceMonitor are GObjects: ObjectPtr owns them
// (`sink` for a freshly made element, whose reference is floating).
using ElementPtr = ObjectPtr<GstElement>;
using BusPtr = ObjectPtr<GstBus>;
using PadPtr = ObjectPtr<GstPad>;

inline void release_promise(GstPromise* p) { gst_promise_unref(p); }
inline void release_caps(GstCaps* c) { gst_caps_unref(c); }
inline void release_message(GstMessage* m) { gst_message_unref(m); }
inline void release_buffer(GstBuffer* b) { gst_buffer_unref(b); }
inline void release_clock(GstClock* c) { gst_object_unref(c); }
inline void release_device_list(GList* l) { g_list_free_full(l, gst_object_unref); }

using PromisePtr = UniqueFree<GstPromise, release_promise>;
using CapsPtr = UniqueFree<GstCaps, release_caps>;
using MessagePtr = UniqueFree<GstMessage, release_message>;
using BufferPtr = UniqueFree<GstBuffer, release_buffer>;
using ClockPtr = UniqueFree<GstClock, release_clock>;
using StructurePtr = UniqueFree<GstStructure, gst_structure_free>;
using SdpMessagePtr = UniqueFree<GstSDPMessage, gst_sdp_message_free>;
using SessionDescriptionPtr = UniqueFree<GstWebRTCSessionDescription, gst_webrtc_session_description_free>;
using DeviceListPtr = UniqueFree<GList, release_device_list>;

}  // namespace qn
