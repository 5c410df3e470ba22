#include "platform/gtk/stand_in.h"

#include <cstdint>

#include "platform/gtk/exact_place.h"
#include "platform/gtk/widget_picture.h"
#include "platform/screen_mark.h"
// Last, and its macros undone: Xlib defines `Status` and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#undef Status

namespace zarvel {
namespace {

// `picture` on a pixmap of the X server, pixel for pixel.
Pixmap pixmap_of(Display* display, ::Window root, Visual* visual, cairo_surface_t* picture) {
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  Pixmap pixmap = XCreatePixmap(display, root, width, height, 32);
  cairo_surface_t* target = cairo_xlib_surface_create(display, pixmap, visual, width, height);
  double scale_x = 1, scale_y = 1;
  cairo_surface_get_device_scale(picture, &scale_x, &scale_y);
  cairo_surface_set_device_scale(picture, 1, 1);
  cairo_t* cr = cairo_create(target);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  cairo_surface_set_device_scale(picture, scale_x, scale_y);
  return pixmap;
}

// `picture` with every pixel that is not fully opaque cleared: over the
// window, which shows the same, it changes nothing on the screen.
cairo_surface_t* opaque_part(cairo_surface_t* picture) {
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(picture);
  const int from_stride = cairo_image_surface_get_stride(picture), to_stride = cairo_image_surface_get_stride(part);
  const unsigned char* from = cairo_image_surface_get_data(picture);
  unsigned char* to = cairo_image_surface_get_data(part);
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(from + y * from_stride);
    auto* out = reinterpret_cast<uint32_t*>(to + y * to_stride);
    for (int x = 0; x < width; ++x) out[x] = (in[x] >> 24) == 0xff ? in[x] : 0;
  }
  cairo_surface_mark_dirty(part);
  return part;
}

// Whether `window` and every window it lies in are mapped; false when it
// is gone (with X errors trapped).
bool is_viewable(Display* display, ::Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The first pixel of `picture` that is fully opaque: there the screen shows
// the picture's colour exactly, whatever lies under it. None in a picture
// with no such pixel.
std::optional<PicturePixel> opaque_pixel(cairo_surface_t* picture) { return first_pixel_with_alpha(picture, 0xff); }

// Where each channel lies in the pixels the root window is read in.
ChannelMasks screen_masks(GdkScreen* screen) {
  const Visual* visual = gdk_x11_visual_get_xvisual(gdk_screen_get_system_visual(screen));
  return {visual->red_mask, visual->green_mask, visual->blue_mask};
}

}  // namespace

StandIn::StandIn(GtkWidget* toplevel, unsigned long window, unsigned long colormap, unsigned long opacity_atom)
    : toplevel_(GTK_WIDGET(g_object_ref(toplevel))),
      window_(window),
      colormap_(colormap),
      opacity_atom_(opacity_atom) {}

std::shared_ptr<StandIn> StandIn::make(GtkWidget* toplevel) {
  GdkWindow* gw = gtk_widget_get_window(toplevel);
  GdkScreen* screen = gtk_widget_get_screen(toplevel);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
  if (!gw || !GDK_IS_X11_WINDOW(gw) || !rgba) return nullptr;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  Visual* visual = gdk_x11_visual_get_xvisual(rgba);
  const ::Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(screen));
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
  attributes.override_redirect = True;
  const ::Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, 32, InputOutput, visual,
                                        CWBackPixel | CWBorderPixel | CWColormap | CWOverrideRedirect, &attributes);
  XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  XFlush(display);
  const Atom opacity = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
  return std::shared_ptr<StandIn>(new StandIn(toplevel, window, attributes.colormap, opacity));
}

void StandIn::show(cairo_surface_t* picture) {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!gw || !gtk_widget_get_visible(toplevel_) || covering_) return;
  const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  if (width <= 0 || height <= 0) return;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  GdkScreen* screen = gtk_widget_get_screen(toplevel_);
  Visual* visual = gdk_x11_visual_get_xvisual(gdk_screen_get_rgba_visual(screen));
  const ::Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(screen));
  const int scale = gtk_widget_get_scale_factor(toplevel_);
  int x = 0, y = 0;
  gdk_window_get_origin(gw, &x, &y);
  // The picture is the window's background: the X server shows it from the
  // moment the window is mapped, with no frame of anything else before.
  cairo_surface_t* opaque = opaque_part(picture);
  const Pixmap pixmap = pixmap_of(display, root, visual, opaque);
  cairo_surface_destroy(opaque);
  if (whole_) XFreePixmap(display, whole_);
  whole_ = pixmap_of(display, root, visual, picture);
  mark_.reset();
  const auto pixel = opaque_pixel(picture);
  const auto blue = pixel ? marked_blue(static_cast<uint8_t>(pixel->argb), screen_masks(screen).blue) : std::nullopt;
  if (blue) {
    // Its blue a step of the screen's off, in the picture's window only.
    const uint32_t marked = (pixel->argb & ~0xffu) | *blue;
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, marked);
    XDrawPoint(display, pixmap, gc, pixel->x, pixel->y);
    XFreeGC(display, gc);
    mark_ = Mark{x * scale + pixel->x, y * scale + pixel->y, static_cast<unsigned char>(marked >> 16),
                 static_cast<unsigned char>(marked >> 8), static_cast<unsigned char>(marked)};
  }
  XSetWindowBackgroundPixmap(display, window_, pixmap);
  XFreePixmap(display, pixmap);  // the window keeps it as long as it needs it
  XMoveResizeWindow(display, window_, x * scale, y * scale, width, height);
  // Mapped only over a window on the screen, and its state read again once
  // mapped: an unmap that came in between (showing the desktop, say) is
  // seen then and the picture goes at once, where it would otherwise stand
  // over the desktop until the program heard of the unmap. The X server is
  // not held for it: nothing of another client's may wait on the picture.
  GdkDisplay* gdk = gdk_window_get_display(gw);
  const auto window_viewable = [&] {
    gdk_x11_display_error_trap_push(gdk);
    const bool viewable = is_viewable(display, GDK_WINDOW_XID(gw));
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return viewable;
  };
  bool viewable = window_viewable();
  if (viewable) {
    if (shown_) XClearWindow(display, window_);
    XMapRaised(display, window_);
    viewable = window_viewable();
  }
  if (!viewable) {
    XUnmapWindow(display, window_);
    XSetWindowBackground(display, window_, 0);
  }
  shown_ = viewable;
  XFlush(display);
}

bool StandIn::on_screen() {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!shown_ || !mark_ || !gw) return true;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  GdkDisplay* gdk = gdk_window_get_display(gw);
  GdkScreen* screen = gtk_widget_get_screen(toplevel_);
  const ::Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(screen));
  gdk_x11_display_error_trap_push(gdk);
  XImage* image = XGetImage(display, root, mark_->x, mark_->y, 1, 1, AllPlanes, ZPixmap);
  bool shows = true;  // a screen that can't be read is nothing to wait for
  if (image) {
    shows = shows_mark(XGetPixel(image, 0, 0), screen_masks(screen), Rgb8{mark_->r, mark_->g, mark_->b});
    XDestroyImage(image);
  }
  gdk_x11_display_error_trap_pop_ignored(gdk);
  return shows;
}

void StandIn::cover() {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!shown_ || !gw) return;
  covering_ = true;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  if (whole_) {
    XSetWindowBackgroundPixmap(display, window_, whole_);
    XFreePixmap(display, whole_);
    whole_ = 0;
  }
  GdkDisplay* gdk = gdk_window_get_display(gw);
  gdk_x11_display_error_trap_push(gdk);
  set_opacity(false, frame_of_window());
  XClearWindow(display, window_);
  gdk_x11_display_error_trap_pop_ignored(gdk);
  XFlush(display);
}

// The window's opacity for the compositor, on the window and on `frame`
// (its ancestor among the root's children) where that is another.
void StandIn::set_opacity(bool shown, unsigned long frame) {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  // GDK's own, made invisible by the compositor's opacity rather than by a
  // transparent frame drawn some time later (the window's visual has an alpha).
  gdk_window_set_opacity(gw, shown ? 1 : 0);
  if (!frame || frame == GDK_WINDOW_XID(gw)) return;
  if (shown) {
    XDeleteProperty(display, frame, opacity_atom_);
  } else {
    const unsigned long none = 0;
    XChangeProperty(display, frame, opacity_atom_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&none), 1);
  }
}

// The frame is looked up before any request is made: a reply would send
// the requests before it on their own.
unsigned long StandIn::frame_of_window() {
  return window_on_root(toplevel_);
}

void StandIn::take_down() {
  GdkWindow* gw = gtk_widget_get_window(toplevel_);
  if (!gw) return;
  Display* display = GDK_WINDOW_XDISPLAY(gw);
  if (whole_) {
    XFreePixmap(display, whole_);
    whole_ = 0;
  }
  if (!shown_) return;
  shown_ = covering_ = false;
  GdkDisplay* gdk = gdk_window_get_display(gw);
  gdk_x11_display_error_trap_push(gdk);
  const ::Window frame = frame_of_window();
  // The picture goes just under the window before the window is made
  // visible: a busy X server hands the requests on in parts, and a frame
  // the compositor draws between two of them then shows the picture alone
  // or the window over it (the new pill over the old, which it covers as
  // it grows), never the old picture over the new pill.
  if (frame) {
    XWindowChanges under{};
    under.sibling = frame;
    under.stack_mode = Below;
    XConfigureWindow(display, window_, CWSibling | CWStackMode, &under);
  }
  set_opacity(true, frame);
  XUnmapWindow(display, window_);
  gdk_x11_display_error_trap_pop_ignored(gdk);
  // Its picture is let go of until the next change.
  XSetWindowBackground(display, window_, 0);
  XFlush(display);
}

StandIn::~StandIn() {
  take_down();
  GdkDisplay* gdk = gtk_widget_get_display(toplevel_);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk);
  XDestroyWindow(display, window_);
  XFreeColormap(display, colormap_);
  XFlush(display);
  g_object_unref(toplevel_);
}

}  // namespace zarvel
