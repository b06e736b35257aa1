#include "platform/downloads.hpp"

#include <glib/gstdio.h>

#include "core/download_name.hpp"

namespace qn {

DownloadSaver::DownloadSaver(WebKitWebContext* context, std::string folder)
    : folder_(std::move(folder)), started_(connect_signal(context, "download-started", on_started, this)) {}

std::string DownloadSaver::default_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
  const std::unique_ptr<char, GFreeDeleter> fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  return fallback.get();
}

void DownloadSaver::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  // Each handler gets its own copy of the folder, freed with the connection: a download may
  // outlive the saver at exit.
  g_signal_connect_data(download, "decide-destination", G_CALLBACK(on_decide_destination),
                        new std::string(static_cast<DownloadSaver*>(self)->folder_),
                        [](gpointer folder, GClosure*) { delete static_cast<std::string*>(folder); },
                        GConnectFlags{});
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

gboolean DownloadSaver::on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto& folder = *static_cast<std::string*>(data);
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    g_warning("download: no download folder");
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::string path = free_download_path(folder, safe_download_name(suggested ? suggested : ""),
                                              [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS); });
  if (path.empty()) {
    g_warning("download: every name is taken");
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::unique_ptr<char, GFreeDeleter> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void DownloadSaver::on_failed(WebKitDownload*, GError* error, gpointer) {
  g_warning("download: failed: %s", error ? error->message : "unknown error");
}

void DownloadSaver::on_finished(WebKitDownload* download, gpointer) {
  // The name only: the folder is the user's own.
  const char* destination = webkit_download_get_destination(download);
  const std::unique_ptr<char, GFreeDeleter> base(destination ? g_path_get_basename(destination) : nullptr);
  g_message("download: saved %s", base ? base.get() : "");
}

}  // namespace qn
