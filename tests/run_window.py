#!/usr/bin/python3
# tests/run_window.py — the X11 window for real, in an Xvfb server of our own: typed
# statements reach the line editor and their results appear on the text screen (read
# back with the font's own glyphs), the editing and special keys, scroll-back, the
# graphics after Tab, the PostScript of the same picture against the screen, the
# window options and their failures, closing the window and losing the display.
#
# Usage: run_window.py ORVEN
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x11_session
from x11_session import Server, Session, screen_text, wait_until

SKIP = 77
orven = os.path.abspath(sys.argv[1])
faults = []


def check(condition, message):
    if not condition:
        faults.append(message)
    return condition


def finish(session, status=0):
    """Ends the session with quit, unless it ended already, and checks how it ended."""
    got, output = session.finish()
    check(got == status and "Sanitizer" not in output and "runtime error" not in output,
          "the session ended with status %s (not %d): %s" % (got, status, output[-2000:]))
    return output


def rows_with(rows, text):
    return [i for i, row in enumerate(rows) if text in row]


def typed_statements(server):
    s = Session(server, orven)
    try:
        out = s.statement("x=3*4")
        check("12" in out, "x=3*4 gave %r" % out)
        s.statement('"abc"|"def"')
        rows = screen_text(s.screenshot())
        check(rows_with(rows, ">x=3*4") and rows_with(rows, "abcdef"),
              "the typed line and its results are not on the screen: %r" % rows[:12])
        answer = rows_with(rows, ">x=3*4")
        if answer:
            check(rows[answer[0] + 1].strip() == "12", "the row after x=3*4 reads %r" % rows[answer[0] + 1])
        check(rows[-1] == "" and any(row == ">" for row in rows), "no empty prompt with its cursor: %r" % rows[:12])

        # The line editor with real keys: start, delete, end, left, backspace, history.
        s.type("12+5")
        s.key("Home", "Delete", "End", "0", "Left", "Left", "BackSpace", "asterisk")
        out = s.statement("")
        check(out.split() == ["2*50", "100", ">"], "editing keys gave %r" % out)
        s.key("Up")
        out = s.statement("")
        check(out.split() == ["2*50", "100", ">"], "history Up did not bring back the line: %r" % out)
        # Key codes as the key builtin sees them: Up, Ctrl+Left, Shift+Left, Ctrl+Up, Home,
        # End, Insert, Delete, BackSpace, F1, F10, keypad Enter, a letter, a dead accent.
        s.type("k=[key(),key(),key(),key(),key(),key(),key(),key(),key(),key(),key(),key(),key()]")
        s.key("Return")
        before = len(s.dump())
        s.key("Up", "ctrl+Left", "shift+Left", "ctrl+Up", "Home", "End", "Insert", "Delete", "BackSpace",
              "F1", "F10", "KP_Enter", "a")
        wait_until(lambda: s.dump().endswith(">") and len(s.dump()) > before, 60, "the key codes")
        printed = "\n".join(line for line in s.dump()[before:].splitlines() if "Column" not in line)
        codes = [int(float(w)) for w in printed.split() if w.replace(".", "").isdigit()]
        check(codes == [1, 24, 13, 8, 13, 12, 26, 6, 7, 14, 23, 10, 97], "key codes: %r" % codes)
        s.type("key()")
        s.key("Return")
        before = len(s.dump())
        s.key("Escape")
        wait_until(lambda: "Interrupt" in s.dump()[before:], 60, "Escape in key()")
        # A tab from column 1 fills up to column 4.
        s.statement('"a"|char(9)|"b"')
        check(rows_with(screen_text(s.screenshot()), "a   b"), "a tab was not filled with blanks up to column 4")
        # Escape stops a running function.
        for line in ("function spin", "repeat", "end", "endfunction"):
            s.statement(line)
        s.type("spin()")
        s.key("Return")
        before = len(s.dump())
        wait_until(lambda: s.process.poll() is None, 1, "")
        s.key("Escape")
        wait_until(lambda: "User interrupted" in s.dump()[before:] and s.dump().endswith(">"), 60,
                   "Escape in a running function")
        # Keys typed while a function runs wait for the next line; none is lost.
        for line in ("function busy", "x=0; loop 1 to 4000000; x=x+sin(#); end", "return 7", "endfunction"):
            s.statement(line)
        s.type("busy()")
        s.key("Return")
        before = len(s.dump())
        s.type("5*5")
        s.key("Return")
        wait_until(lambda: "25" in s.dump()[before:] and s.dump().endswith(">"), 120, "the line typed ahead")
        check(s.dump()[before:].split() == ["7", ">5*5", "25", ">"], "typed ahead: %r" % s.dump()[before:])
        # The interrupt signal stops it too, and only once: the next statement runs.
        before = len(s.dump())
        s.type("busy()")
        s.key("Return")
        wait_until(lambda: "busy()\n" in s.dump()[before:], 60, "busy() to start")  # the line has left the editor
        s.process.send_signal(signal.SIGINT)
        wait_until(lambda: "User interrupted" in s.dump()[before:] and s.dump().endswith(">"), 60,
                   "the interrupt signal in a running function")
        check("6" in s.statement("2*3"), "after the interrupt signal a statement did not run")
    finally:
        finish(s)


def mouse(server):
    s = Session(server, orven)  # 682 x 512: pixel (341, 256) is the middle
    try:
        # Plot coordinates equal to graphics coordinates, but upwards.
        s.type("window([0,0,1024,1024]); setplot([0,1024,0,1024]); m=mouse()")
        s.key("Return")
        before = len(s.dump())
        wait_until(lambda: s.process.poll() is None, 1, "")
        s.server.run("xdotool", "mousemove", "--window", s.window, "341", "128", "click", "1")
        wait_until(lambda: s.dump().endswith(">") and len(s.dump()) > before, 60, "the click")
        check(s.dump()[before:].split()[:2] == ["512", "768"], "mouse() gave %r" % s.dump()[before:])
        s.type("m=mouse()")
        s.key("Return")
        before = len(s.dump())
        s.key("Escape")
        wait_until(lambda: s.dump().endswith(">") and len(s.dump()) > before, 60, "Escape in mouse()")
        check(s.dump()[before:].split()[:1] == ["0"], "mouse() with Escape gave %r" % s.dump()[before:])
    finally:
        finish(s)


def shallow_screens():
    """A screen of 8 bits, whose colours are allocated: shaded fills still show several shades."""
    for depth in (8,):
        server = Server(depth=depth)
        try:
            s = Session(server, orven, ["=400x400"])
            try:
                s.statement("x=-1:0.2:1; y=x'; solidhue(x,y,x*x+y*y,(x*x+y*y)/2);")
                s.key("Tab")
                image = wait_until(lambda: (lambda i: i if len(set(i.getdata())) > 2 else None)(s.screenshot()),
                                   30, "the solid at depth %d" % depth)
                check(len(set(image.getdata())) >= 3, "depth %d: the solid has too few shades" % depth)
                s.key("space")
            finally:
                finish(s)
        finally:
            server.stop()


def scroll_back(server):
    s = Session(server, orven, ["=600x400"])
    try:
        s.statement("(1:200)'")
        live = screen_text(s.screenshot())
        check(rows_with(live, "200") and not rows_with(live, " 150"), "200 lines: the last rows are not shown")
        rows = len(live)
        s.key("Prior")
        back = wait_until(lambda: (lambda r: r if r != live else None)(screen_text(s.screenshot())), 30,
                          "Page Up")
        # The view moves back by one screen less one row.
        tops = [int(r) for r in (back[0].strip(), live[0].strip()) if r.strip().isdigit()]
        check(len(tops) == 2 and tops[1] - tops[0] == rows - 1, "Page Up moved from %r to %r" % (live[0], back[0]))
        s.key("Next")
        again = wait_until(lambda: (lambda r: r if r == live else None)(screen_text(s.screenshot())), 30,
                           "Page Down")
        check(again == live, "Page Down did not return to the live view")
        s.key("Prior")
        wait_until(lambda: screen_text(s.screenshot()) != live, 30, "Page Up again")
        s.statement("1+1")  # output returns to the live view
        rows_now = screen_text(s.screenshot())
        check(rows_with(rows_now, ">1+1"), "output did not return to the live view")
        # More than the buffer holds: the oldest text goes, the last lines stay whole.
        s.statement("(1:12000)'")
        last = [row.strip() for row in screen_text(s.screenshot()) if row.strip()]
        check(last[-3:] == ["11999", "12000", ">"], "after 12,000 lines the screen ends with %r" % last[-3:])
        # A resize empties the graphics and puts the current line at the top.
        s.statement("plot([0,1],[0,1]);")
        s.server.run("xdotool", "windowsize", s.window, "400", "300")
        top = wait_until(lambda: (lambda r: r if r and r[0] == ">" else None)(screen_text(s.screenshot())), 30,
                         "the current line at the top after a resize")
        check(len(top) == (300 - 6) // 15, "after the resize the screen has %d rows" % len(top))
        s.key("Tab")
        blank = wait_until(lambda: (lambda i: i if not rows_with(screen_text(i), ">") else None)(s.screenshot()),
                           30, "the graphics after the resize")
        check(set(blank.getdata()) == {(255, 255, 255)}, "the graphics were not emptied by the resize")
        s.key("space")
    finally:
        finish(s)


def dark_cells(image, cells=32):
    width, height = image.size
    counts = {}
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            if max(pixels[x, y]) < 200:
                cell = (x * cells // width, y * cells // height)
                counts[cell] = counts.get(cell, 0) + 1
    return {cell for cell, n in counts.items() if n >= 2}


def lonely(cells, other):
    return [c for c in cells if not any((c[0] + dx, c[1] + dy) in other for dx in (-1, 0, 1) for dy in (-1, 0, 1))]


def graphics(server):
    from PIL import Image
    s = Session(server, orven, ["=512x512"])
    try:
        text = s.screenshot()
        s.statement('plot(0:0.1:10,sin(0:0.1:10)); hold on; ctext("Time",[512,60]); vutext("Upwards",[40,500]); vtext("Down",[990,500]); hold off; postscript "plot.eps";')
        s.key("Tab")
        picture = wait_until(lambda: (lambda i: i if dark_cells(i) != dark_cells(text) else None)(s.screenshot()),
                             30, "the graphics after Tab")
        screen = dark_cells(picture)
        check(len(screen) > 60, "the plot on the screen has only %d dark cells" % len(screen))
        s.key("space")  # back to the text
        wait_until(lambda: rows_with(screen_text(s.screenshot()), ">plot("), 30, "the text after a key")
        png = os.path.join(s.directory, "plot.png")
        # A 15 cm page at 512 pixels across, as the window.
        done = subprocess.run(["gs", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-dEPSCrop", "-r87",
                               "-sOutputFile=" + png, os.path.join(s.directory, "plot.eps")],
                              capture_output=True, text=True, timeout=60)
        if check(done.returncode == 0, "Ghostscript failed: " + done.stdout + done.stderr):
            page = Image.open(png).convert("RGB").resize(picture.size)
            paper = dark_cells(page)
            only_screen, only_page = lonely(screen, paper), lonely(paper, screen)
            check(len(only_screen) <= 3 and len(only_page) <= 3,
                  "screen and PostScript differ in dark cells: %d only on the screen, %d only on the page"
                  % (len(only_screen), len(only_page)))

        # A shaded solid: many colours of one hue, lighter and darker.
        s.statement("x=-1:0.1:1; y=x'; solidhue(x,y,x*x+y*y,(x*x+y*y)/2);")
        s.key("Tab")
        solid = wait_until(lambda: (lambda i: i if len(set(i.getdata())) > 10 else None)(s.screenshot()), 30,
                           "the solid after Tab")
        shades = {p for p in solid.getdata() if 0 < sum(p) < 3 * 255}
        check(len(shades) > 10, "the solid shows only %d shades" % len(shades))
        s.key("space")
        # Texts far longer than any screen, turned and not.
        out = s.statement('t="ab"; ' + "t=t|t; " * 14 + 'vutext(t,[500,500]); vtext(t,[500,500]); ctext(t,[500,500]); '
                          '"drawn"')
        check(out.split()[-2:] == ["drawn", ">"], "long texts: %r" % out[-300:])
    finally:
        finish(s)


def monochrome(server):
    s = Session(server, orven, ["-b", "=400x400"])
    try:
        s.statement('color(10); linewidth(3); plot([0,1],[0,1]);')
        s.key("Tab")
        image = wait_until(lambda: (lambda i: i if dark_cells(i) else None)(s.screenshot()), 30, "the line")
        pixels = set(image.getdata())
        check((0, 0, 0) in pixels, "-b: no black line")
        check(not any(r > g + 60 for r, g, b in pixels), "-b: a red line is still red")
        s.key("space")
    finally:
        finish(s)
    s = Session(server, orven, ["=400x400"])
    try:
        s.statement('color(10); linewidth(3); plot([0,1],[0,1]);')
        s.key("Tab")
        image = wait_until(lambda: (lambda i: i if dark_cells(i) else None)(s.screenshot()), 30, "the line")
        check(any(r > g + 60 for r, g, b in set(image.getdata())), "without -b the red line is not red")
        s.key("space")
    finally:
        finish(s)


def window_sizes(server):
    # geometry words -> expected width, height, x, y of the window
    cases = [
        ([], 682, 512, 0, 0),
        (["=100x50"], 256, 256, 0, 0),
        (["=5000x5000"], 1024, 768, 0, 0),
        (["=600x400-0-0"], 600, 400, 1024 - 1 - 600, 768 - 1 - 400),
        (["-geom", "300x300+10+20"], 300, 300, 10, 20),
    ]
    for words, width, height, x, y in cases:
        s = Session(server, orven, words)
        try:
            g = s.geometry()
            got = (int(g["Width"]), int(g["Height"]), int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]))
            check(got == (width, height, x, y), "%r gives %r, not %r" % (words, got, (width, height, x, y)))
        finally:
            finish(s)


def failures(server):
    # options -> status, message on the standard error stream
    unused = tempfile.mkdtemp()  # removed by the server's scratch clean-up below
    cases = [
        (["-f", "-mutt-clearlyu-medium-r-normal--17-120-100-100-p-123-iso10646-1"], 1,
         "You cannot use the proportional font -mutt-clearlyu-medium-r-normal--17-120-100-100-p-123-iso10646-1!\n"),
        (["-f", "nosuchfont"], 1, "Cannot find nosuchfont font\n"),
        (["-g", "nosuchfont"], 1, "Cannot find nosuchfont font\n"),
        (["-d", ":4095"], 1, "ERROR: Connection to X server :4095 failed.\n"),
    ]
    for words, status, message in cases:
        if words[0] != "-d":  # named, so that a display that cannot be reached is no silent terminal
            words = ["-d", server.display] + words
        done = server.run(orven, *words, cwd=unused, stdin=subprocess.DEVNULL)
        check(done.returncode == status and done.stderr == message,
              "%r: status %d, %r, output %r" % (words, done.returncode, done.stderr, done.stdout[-500:]))
    # No display at all: the terminal serves.
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    done = subprocess.run([orven], input="1+1\n", env=env, capture_output=True, text=True, timeout=60, cwd=unused)
    check(done.returncode == 0 and ">1+1" in done.stdout, "without a display the terminal does not serve")


def delete_window(server, window):
    """The window manager's close button: a WM_DELETE_WINDOW message, sent through the X library."""
    import ctypes
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(server.display.encode())
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = int(window)
    event.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


def closing(server):
    s = Session(server, orven)
    s.statement("closing=7*6")
    delete_window(server, s.window)
    s.process.wait(60)
    check("42" in s.dump(), "the dump file lost the session's output: %r" % s.dump())
    finish(s)


def losing_the_display():
    server = Server()
    s = Session(server, orven)
    server.stop()
    try:
        s.process.wait(60)
    except subprocess.TimeoutExpired:
        s.process.kill()
        check(False, "orven hangs when the display goes away")
    output = finish(s, 1)
    check("ERROR: Connection to X server %s lost.\n" % server.display in output, "losing the display: %r" % output)


def main():
    missing = x11_session.missing_tools()
    if missing:
        print("skipped: %s missing (the test command installs them)" % ", ".join(missing))
        return SKIP
    server = Server()
    try:
        for test in (typed_statements, mouse, scroll_back, graphics, monochrome, window_sizes, failures, closing):
            try:
                test(server)
            except Exception as e:  # a timeout or a crash is a fault of its own, the others still run
                faults.append("%s: %s" % (test.__name__, e))
    finally:
        server.stop()
    for test in (shallow_screens, losing_the_display):
        try:
            test()
        except Exception as e:
            faults.append("%s: %s" % (test.__name__, e))
    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


sys.exit(main())
