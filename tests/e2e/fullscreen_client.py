"""A plain X client for the tests: one window as large as the screen at its
origin, owned by this process (_NET_WM_PID), shown full screen and made the
active window the way a window manager announces them (_NET_WM_STATE on the
window, _NET_ACTIVE_WINDOW on the root). Prints the window id, then stays
until its standard input closes."""
import ctypes
import os
import sys

from xlib import X as x

x.XDefaultScreen.argtypes = [ctypes.c_void_p]
x.XRootWindow.restype = ctypes.c_ulong
x.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

XA_ATOM, XA_CARDINAL, XA_WINDOW, PROP_MODE_REPLACE = 4, 6, 33, 0

d = x.XOpenDisplay(None)
if not d:
    sys.exit("no display")
screen = x.XDefaultScreen(d)
root = x.XRootWindow(d, screen)
width, height = x.XDisplayWidth(d, screen), x.XDisplayHeight(d, screen)
win = x.XCreateSimpleWindow(d, root, 0, 0, width, height, 0, 0, 0)


def set_long(window, name, kind, value):
    data = (ctypes.c_long * 1)(value)
    x.XChangeProperty(d, window, x.XInternAtom(d, name, 0), kind, 32, PROP_MODE_REPLACE, data, 1)


set_long(win, b"_NET_WM_PID", XA_CARDINAL, os.getpid())
set_long(win, b"_NET_WM_STATE", XA_ATOM, x.XInternAtom(d, b"_NET_WM_STATE_FULLSCREEN", 0))
x.XMapWindow(d, win)
set_long(root, b"_NET_ACTIVE_WINDOW", XA_WINDOW, win)
x.XSync(d, 0)
print(hex(win), flush=True)
sys.stdin.read()
