/* A bare WebKitGTK window as the program's own uses it (composited, layers
   painted on the CPU, transparent, 720x440), showing one page and nothing
   else: the floor under what the program's page costs. The page may call
   `echo` (answered at once with its argument, through the same reply the
   program's bridge uses) and `done` (prints its text, then the gaps between
   successive echoes as the host saw them, and quits).

     bare_view PAGE.html   (built and run by bench/bare_view) */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static gint64 last_echo_us;
static GArray* gaps_us;

static gboolean on_echo(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                        gpointer data) {
  (void)manager;
  (void)data;
  gint64 now = g_get_monotonic_time();
  if (last_echo_us) {
    gint64 gap = now - last_echo_us;
    g_array_append_val(gaps_us, gap);
  }
  last_echo_us = now;
  JSCValue* answer = jsc_value_new_number(jsc_value_get_context(value), jsc_value_to_double(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

static int by_value(const void* a, const void* b) {
  gint64 x = *(const gint64*)a, y = *(const gint64*)b;
  return x < y ? -1 : x > y;
}

static void on_done(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
  (void)manager;
  (void)data;
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("page %s\n", text);
  g_free(text);
  if (gaps_us->len > 0) {
    qsort(gaps_us->data, gaps_us->len, sizeof(gint64), by_value);
    const gint64* g = (const gint64*)gaps_us->data;
    guint n = gaps_us->len;
    printf("host %u %.3f %.3f\n", n, g[n / 2] / 1000.0, g[n * 99 / 100] / 1000.0);
  }
  fflush(stdout);
  gtk_main_quit();
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bare_view PAGE.html\n");
    return 2;
  }
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  g_setenv("LP_NUM_THREADS", "0", FALSE);
  gtk_init(&argc, &argv);
  gaps_us = g_array_new(FALSE, FALSE, sizeof(gint64));
  char* page = NULL;
  if (!g_file_get_contents(argv[1], &page, NULL, NULL)) {
    fprintf(stderr, "bare_view: cannot read %s\n", argv[1]);
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
  if (visual) gtk_widget_set_visual(window, visual);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", NULL);
  g_signal_connect(content, "script-message-received::done", G_CALLBACK(on_done), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "done");
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "settings", settings, NULL));
  GdkRGBA clear = {0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  gtk_widget_set_size_request(view, 720, 440);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "file:///");
  g_free(page);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
