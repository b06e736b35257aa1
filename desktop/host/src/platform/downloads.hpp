#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "platform/gobject_ptr.hpp"

namespace qn {

// Saves what the page downloads (an export, a file it offers) into the user's download folder,
// under a plain file name that never overwrites an existing file. Without it WebKit would keep
// the page's name as given and fail on a name already taken.
class DownloadSaver {
 public:
  DownloadSaver(WebKitWebContext* context, std::string folder);
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

  // The desktop's download folder, else ~/Downloads.
  static std::string default_folder();

 private:
  static void on_started(WebKitWebContext*, WebKitDownload*, gpointer self);
  static gboolean on_decide_destination(WebKitDownload*, gchar* suggested, gpointer folder);
  static void on_failed(WebKitDownload*, GError*, gpointer);
  static void on_finished(WebKitDownload*, gpointer);

  std::string folder_;
  SignalGuard started_;
};

}  // namespace qn
