/* Baseline for the start-up benchmark: a bare WebKitGTK window that loads a one-line page
   through a custom scheme, with nothing else. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <string.h>

static const char kPage[] =
    "<!doctype html><body style=\"margin:0;height:100vh;background:#1a1b1e;color:#fff;font:32px sans-serif\">Quillnest</body>";

static void answer(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  GInputStream *stream = g_memory_input_stream_new_from_data(kPage, strlen(kPage), NULL);
  webkit_uri_scheme_request_finish(request, stream, strlen(kPage), "text/html");
  g_object_unref(stream);
}

static gboolean tick(gpointer data) {
  (void)data;
  return G_SOURCE_CONTINUE;
}

/* With --timer it also wakes every 225 ms, as an animated tray icon would. */
int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc > 1 && strcmp(argv[1], "--timer") == 0) g_timeout_add(225, tick, NULL);
  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "bare", answer, NULL, NULL);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget *view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
