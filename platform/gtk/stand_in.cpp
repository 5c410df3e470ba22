#include "platform/gtk/stand_in.h"

// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

// How often and how many times the frame is read while handing back: a
// window manager passes the opacity on within a few ms.
constexpr guint kCheckEveryMs = 4;
constexpr int kChecks = 50;

// What `widget` draws now, in physical px.
cairo_surface_t* picture_of(GtkWidget* widget, int scale) {
  cairo_surface_t* picture =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(widget) * scale,
                                 gtk_widget_get_allocated_height(widget) * scale);
  cairo_surface_set_device_scale(picture, scale, scale);
  cairo_t* cr = cairo_create(picture);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  return picture;
}

// `picture` on a pixmap of the X server.
Pixmap pixmap_of(Display* display, ::Window root, Visual* visual, cairo_surface_t* picture) {
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  Pixmap pixmap = XCreatePixmap(display, root, width, height, 32);
  cairo_surface_t* target = cairo_xlib_surface_create(display, pixmap, visual, width, height);
  cairo_t* cr = cairo_create(target);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  return pixmap;
}

// The window's ancestor among the root's children: its window manager's
// frame, or itself where nothing frames it. 0 when it is gone.
::Window top_level(Display* display, ::Window window) {
  for (int depth = 0; depth < 16; ++depth) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == 0 || parent == root) return window;
    window = parent;
  }
  return 0;
}

}  // namespace

StandIn::StandIn(GdkWindow* covered, unsigned long window, unsigned long colormap)
    : covered_(GDK_WINDOW(g_object_ref(covered))), window_(window), colormap_(colormap) {}

std::unique_ptr<StandIn> StandIn::show(GtkWidget* toplevel, GtkWidget* content) {
  GdkWindow* gw = gtk_widget_get_window(toplevel);
  GdkScreen* screen = gtk_widget_get_screen(toplevel);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
  if (!gw || !GDK_IS_X11_WINDOW(gw) || !gtk_widget_get_visible(toplevel) || !rgba) return nullptr;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  Visual* visual = gdk_x11_visual_get_xvisual(rgba);
  const ::Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(screen));
  const int scale = gtk_widget_get_scale_factor(toplevel);
  cairo_surface_t* picture = picture_of(content, scale);
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  if (width <= 0 || height <= 0) {
    cairo_surface_destroy(picture);
    return nullptr;
  }
  // The picture is the window's background: the X server shows it from the
  // moment the window is mapped, with no frame of anything else before.
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixmap_of(display, root, visual, picture);
  cairo_surface_destroy(picture);
  attributes.border_pixel = 0;
  attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
  attributes.override_redirect = True;
  int x = 0, y = 0;
  gdk_window_get_origin(gw, &x, &y);
  const ::Window window =
      XCreateWindow(display, root, x * scale, y * scale, width, height, 0, 32, InputOutput, visual,
                    CWBackPixmap | CWBorderPixel | CWColormap | CWOverrideRedirect, &attributes);
  XFreePixmap(display, attributes.background_pixmap);  // the window keeps it as long as it needs it
  XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  XMapRaised(display, window);
  // The compositor's opacity, set at once on the window's property (GTK
  // would only draw the content transparent at its next frame: the
  // window's visual has an alpha), after the picture is up.
  gdk_window_set_opacity(gw, 0);
  XFlush(display);
  return std::unique_ptr<StandIn>(new StandIn(gw, window, attributes.colormap));
}

bool StandIn::covered_shown_on_screen() {
  Display* display = GDK_WINDOW_XDISPLAY(covered_);
  GdkDisplay* gdk = gdk_window_get_display(covered_);
  gdk_x11_display_error_trap_push(gdk);
  const ::Window frame = top_level(display, GDK_WINDOW_XID(covered_));
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (frame) {
    XGetWindowProperty(display, frame, XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False), 0, 1, False,
                       XA_CARDINAL, &type, &format, &count, &after, &data);
  }
  if (data) XFree(data);
  // A window gone, or a frame gone with it, is nothing to wait for.
  return gdk_x11_display_error_trap_pop(gdk) != 0 || !frame || type == None;
}

void StandIn::hand_back(std::unique_ptr<StandIn> stand_in) {
  if (!stand_in) return;
  gdk_window_set_opacity(stand_in->covered_, 1);
  if (stand_in->covered_shown_on_screen()) return;
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kCheckEveryMs,
      [](gpointer data) -> gboolean {
        auto* waiting = static_cast<StandIn*>(data);
        return !waiting->covered_shown_on_screen() && ++waiting->checks_ < kChecks;
      },
      stand_in.release(), [](gpointer data) { delete static_cast<StandIn*>(data); });
}

StandIn::~StandIn() {
  Display* display = GDK_WINDOW_XDISPLAY(covered_);
  gdk_window_set_opacity(covered_, 1);
  XDestroyWindow(display, window_);
  XFreeColormap(display, colormap_);
  XFlush(display);
  g_object_unref(covered_);
}

}  // namespace zarvel
