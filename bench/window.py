#!/usr/bin/python3
# bench/window.py — the window's speed under an Xvfb server of its own: a 100x100
# solid drawn, 10,000 lines of output scrolled, and the time from a key press to its
# character on the screen. Each figure is the median of several runs; the drawing
# figures are timed inside ORVEN up to a round trip to the server, so what the server
# still had to draw counts too.
#
# Usage: bench/window.py ORVEN [--runs 5]
import argparse
import ctypes
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import x11_session
from x11_session import LINE_HEIGHT, MARGIN, Server, Session, wait_until

FRAME = 1 / 60


def timed(session, statements):
    out = session.statement('t=time(); %s wait(0); e=time()-t; printf("BENCH %%g", e)' % statements, timeout=120)
    return float(out.split("BENCH ")[-1].split()[0])  # the last one: the echoed line holds the word too


class Probe:
    """A second client of the server: presses keys through XTEST and watches the pixels
    of one screen row until they change."""

    def __init__(self, display, window):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(display.encode())
        self.window = int(window)

    def row_pixels(self, row, width):
        image = self.x.XGetImage(self.display, self.window, 0, MARGIN + row * LINE_HEIGHT, width, LINE_HEIGHT,
                                 0xFFFFFFFF, 2)  # ZPixmap
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * LINE_HEIGHT)
        self.x.XFree(image.contents.data)
        self.x.XFree(image)
        return data

    def press(self, name):
        code = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name.encode()))
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XFlush(self.display)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def typing_latency(server, session, presses):
    session.statement("cls")  # the prompt in the top row
    probe = Probe(server.display, session.window)
    width = int(session.geometry()["Width"])
    latencies = []
    for i in range(presses):
        before = probe.row_pixels(0, width)
        start = time.perf_counter()
        probe.press("x")
        while probe.row_pixels(0, width) == before:
            if time.perf_counter() - start > 5:
                raise TimeoutError("the typed character never showed")
        latencies.append(time.perf_counter() - start)
        time.sleep(0.02)
    session.key("Escape")
    return latencies


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("orven")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    missing = x11_session.missing_tools()
    if missing:
        print("window benchmarks skipped: %s missing" % ", ".join(missing))
        return 0
    orven = os.path.abspath(args.orven)
    server = Server()
    try:
        session = Session(server, orven, ["=682x512"], memory_kb=65536)
        solid = [timed(session, "x=(0:99)/50-1; solid(x,x',x*x'+x'*x/2);") for _ in range(args.runs)]
        session.key("Escape")
        lines = [timed(session, "(1:10000)',") for _ in range(args.runs)]
        latency = typing_latency(server, session, 10 * args.runs)
        session.finish()
    finally:
        server.stop()
    rows = [("100x100 solid drawn", statistics.median(solid), 0.2),
            ("10,000 lines scrolled", statistics.median(lines), 1.0),
            ("key press to character shown", statistics.median(latency), FRAME)]
    print("%-32s %12s %12s" % ("window workload", "seconds", "target"))
    for name, seconds, target in rows:
        print("%-32s %12.4f %12s %s" % (name, seconds, "<= %.4f" % target, "ok" if seconds <= target else "SLOW"))
    print("key press to character shown: worst %.4f s of %d presses" % (max(latency), len(latency)))
    return 0


sys.exit(main())
