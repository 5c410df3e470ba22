"""A client of the test's display that hears, through the X server's
RECORD extension, every GrabServer and UngrabServer any client sends: how
often and how long the server was held for one client, every other one
waiting meanwhile. A loaded machine draws out what other clients wait for
any reason; a hold is one whatever the load.

    with ServerHolds(desktop) as holds:
        holds.reading()          # from now on counted anew
        ...
        count, longest = holds.reading()

The program (run through Debian's python3, X and libXtst through ctypes)
hears on a thread of its own, on a connection of its own."""
import re
import sys
import threading

from reading_helper import ReadingHelper, answer_readings, block_reading_signals


class ServerHolds(ReadingHelper):
    def __init__(self, desktop):
        super().__init__(desktop, __file__, "the recording client", re.compile(r"holds (\d+) longest (\d+)"))

    def reading(self):
        """(holds begun, the longest one ended in ms) since the last
        reading."""
        count, longest = self.read()
        return int(count), int(longest)


def serve():
    import ctypes
    from ctypes import POINTER, Structure, c_int, c_ubyte, c_ulong, c_ushort, c_void_p

    from xlib import X

    class Range8(Structure):
        _fields_ = [("first", c_ubyte), ("last", c_ubyte)]

    class Range16(Structure):
        _fields_ = [("first", c_ushort), ("last", c_ushort)]

    class ExtRange(Structure):
        _fields_ = [("ext_major", Range8), ("ext_minor", Range16)]

    class Range(Structure):
        """libXtst's XRecordRange."""
        _fields_ = [("core_requests", Range8), ("core_replies", Range8), ("ext_requests", ExtRange),
                    ("ext_replies", ExtRange), ("delivered_events", Range8), ("device_events", Range8),
                    ("errors", Range8), ("client_started", c_int), ("client_died", c_int)]

    class Intercepted(Structure):
        """libXtst's XRecordInterceptData."""
        _fields_ = [("id_base", c_ulong), ("server_time", c_ulong), ("client_seq", c_ulong), ("category", c_int),
                    ("client_swapped", c_int), ("data", POINTER(c_ubyte)), ("data_len", c_ulong)]

    heard = ctypes.CFUNCTYPE(None, c_void_p, POINTER(Intercepted))
    xtst = ctypes.CDLL("libXtst.so.6")
    xtst.XRecordAllocRange.restype = POINTER(Range)
    xtst.XRecordCreateContext.restype = c_ulong
    xtst.XRecordCreateContext.argtypes = [c_void_p, c_int, POINTER(c_ulong), c_int, POINTER(POINTER(Range)), c_int]
    xtst.XRecordEnableContext.argtypes = [c_void_p, c_ulong, heard, c_void_p]
    xtst.XRecordFreeData.argtypes = [POINTER(Intercepted)]
    grab, ungrab = 36, 37  # X_GrabServer, X_UngrabServer
    from_client, start_of_data = 1, 4  # XRecordFromClient, XRecordStartOfData
    all_clients, client_time = 3, 2  # XRecordAllClients, XRecordFromClientTime

    control, data = X.XOpenDisplay(None), X.XOpenDisplay(None)
    if not control or not data:
        sys.exit("no display")
    requests = xtst.XRecordAllocRange()
    requests.contents.core_requests = Range8(grab, ungrab)
    context = xtst.XRecordCreateContext(control, client_time, ctypes.byref(c_ulong(all_clients)), 1,
                                        (POINTER(Range) * 1)(requests), 1)
    X.XSync(control, False)

    lock = threading.Lock()
    recording = threading.Event()
    since = {}  # each holding client's grab, in server ms
    counted = {"holds": 0, "longest": 0}

    @heard
    def on_request(_, intercepted):
        got = intercepted.contents
        if got.category == start_of_data:
            recording.set()
        if got.category == from_client and got.data_len:
            with lock:
                if got.data[0] == grab:
                    counted["holds"] += 1
                    since.setdefault(got.id_base, got.server_time)
                elif got.data[0] == ungrab and got.id_base in since:
                    held = got.server_time - since.pop(got.id_base)
                    counted["longest"] = max(counted["longest"], held)
        xtst.XRecordFreeData(intercepted)

    def report():
        with lock:
            print(f"holds {counted['holds']} longest {counted['longest']}", flush=True)
            counted.update(holds=0, longest=0)

    block_reading_signals()
    threading.Thread(target=xtst.XRecordEnableContext, args=(data, context, on_request, None), daemon=True).start()
    recording.wait()
    print("ready", flush=True)
    answer_readings(report)


if __name__ == "__main__":
    serve()
