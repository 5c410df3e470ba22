"""Watches one pixel of the screen, as the compositor shows it, on a thread
of its own: a small X client reading the root window with XGetImage in a
loop, each reading kept with the wall-clock time it was taken (the clock
the page's reports use too).

    with PixelWatch(desktop.display, x, y) as watch:
        ...                      # wait for the states to watch across
    watch.samples()              # [(time, (r, g, b)), ...]

The compositor shows a frame for at least one refresh; a reading about
every millisecond sees each one without crowding the X server the
compositor itself draws through."""
import ctypes
import threading
import time

_x = ctypes.cdll.LoadLibrary("libX11.so.6")
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XGetImage.restype = ctypes.c_void_p
_x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                         ctypes.c_ulong, ctypes.c_int]
_x.XGetPixel.restype = ctypes.c_ulong
_x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
_x.XFree.argtypes = [ctypes.c_void_p]

ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2


class _XImageHead(ctypes.Structure):
    # The opening of Xlib's XImage, up to its pixel data.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p)]


class PixelWatch:
    def __init__(self, display, x, y, every=0.001):
        self.display, self.x, self.y, self.every = display, x, y, every
        self._samples = []
        self._stop = threading.Event()
        self._failure = None

    def __enter__(self):
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def samples(self):
        if self._failure:
            raise AssertionError(self._failure)
        return list(self._samples)

    def _watch(self):
        d = _x.XOpenDisplay(self.display.encode())
        if not d:
            self._failure = f"cannot open the display {self.display}"
            return
        try:
            root = _x.XDefaultRootWindow(d)
            while not self._stop.is_set():
                image = _x.XGetImage(d, root, self.x, self.y, 1, 1, ALL_PLANES, Z_PIXMAP)
                taken = time.time()
                if image:
                    p = _x.XGetPixel(image, 0, 0)
                    # XDestroyImage is a macro: free what XGetImage allocated, its data and itself.
                    _x.XFree(ctypes.cast(image, ctypes.POINTER(_XImageHead)).contents.data)
                    _x.XFree(image)
                    self._samples.append((taken, ((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)))
                time.sleep(self.every)
        finally:
            _x.XCloseDisplay(d)
