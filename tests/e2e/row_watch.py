"""Watches one row of the screen, as the compositor shows it, on a thread of
its own: a small X client reading the root window with XGetImage in a loop,
each reading kept with the wall-clock time it was taken (the clock the
page's reports use too).

    with RowWatch(desktop.display, x, y, width) as watch:
        ...                      # wait for the states to watch across
    for taken, row in watch.samples():
        rgb(row, i)              # the colour of the row's i-th pixel

The compositor shows a frame for at least one refresh; a reading about
every millisecond sees each one without crowding the X server the
compositor itself draws through."""
import ctypes
import threading
import time

from xlib import X as _x

_x.XGetImage.restype = ctypes.c_void_p
_x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                         ctypes.c_ulong, ctypes.c_int]

ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2


class _XImageHead(ctypes.Structure):
    # The opening of Xlib's XImage, up to the bits per pixel.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def rgb(row, i):
    """The colour of pixel `i` of a row read from a 24-bit screen (four bytes
    a pixel, blue first)."""
    return row[4 * i + 2], row[4 * i + 1], row[4 * i]


class RowWatch:
    def __init__(self, display, x, y, width, every=0.001):
        self.display, self.x, self.y, self.width, self.every = display, x, y, width, every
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

    def still_for(self, seconds):
        """Whether the row has read the same for the last `seconds`."""
        samples = self.samples()
        if not samples or samples[-1][0] - samples[0][0] < seconds:
            return False
        last = samples[-1][1]
        for taken, row in reversed(samples):
            if row != last:
                return samples[-1][0] - taken >= seconds
        return True

    def _watch(self):
        d = _x.XOpenDisplay(self.display.encode())
        if not d:
            self._failure = f"cannot open the display {self.display}"
            return
        try:
            root = _x.XDefaultRootWindow(d)
            while not self._stop.is_set():
                image = _x.XGetImage(d, root, self.x, self.y, self.width, 1, ALL_PLANES, Z_PIXMAP)
                taken = time.time()
                if image:
                    head = ctypes.cast(image, ctypes.POINTER(_XImageHead)).contents
                    if head.bits_per_pixel != 32:
                        self._failure = f"the screen has {head.bits_per_pixel} bits a pixel, not 32"
                        return
                    self._samples.append((taken, ctypes.string_at(head.data, 4 * self.width)))
                    # XDestroyImage is a macro: free what XGetImage allocated, its data and itself.
                    _x.XFree(head.data)
                    _x.XFree(image)
                time.sleep(self.every)
        finally:
            _x.XCloseDisplay(d)
