# tests/x11_session.py — running ORVEN in a private Xvfb server: the server on a free
# display, the program with its window, keys typed through XTEST (xdotool), screenshots
# (ImageMagick's import) and the text screen read back cell by cell with the glyphs of
# the X font files themselves.
import gzip
import io
import os
import shutil
import subprocess
import tempfile
import time

from PIL import Image, PcfFontFile

TOOLS = ["Xvfb", "xdotool", "xwininfo", "import"]
FONT_FILE = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz"
# The default text font 6x13: cells 6 wide, lines 13 + 2 high, a margin of 3.
CELL_WIDTH, CELL_HEIGHT, LINE_HEIGHT, MARGIN = 6, 13, 15, 3


def missing_tools():
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if not os.path.exists(FONT_FILE):
        missing.append("xfonts-base")
    return missing


def wait_until(condition, timeout, what):
    """Polls until condition() gives something true; generous limits, as the machine is shared."""
    end = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() > end:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(0.05)


class Server:
    """An Xvfb of our own; it tells its display number through a pipe, so no number is guessed.
    It must not reset when its last client leaves: connections during a reset fail."""

    def __init__(self, width=1024, height=768, depth=24):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                         "%dx%dx%d" % (width, height, depth), "-nolisten", "tcp", "-noreset"],
                                        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)

    def run(self, *words, **options):
        return subprocess.run(list(words), env=self.env, capture_output=True, text=True, timeout=60, **options)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Session:
    """ORVEN with its window on a server, in a scratch directory, its output copied to
    a dump file so that the test knows when a statement has run."""

    def __init__(self, server, orven, options=(), memory_kb=4096):
        self.server = server
        self.directory = tempfile.mkdtemp(prefix="orven-x11-")
        with open(os.path.join(self.directory, "setup.ov"), "w") as setup:
            setup.write('dump "dump.txt";\n')
        self.process = subprocess.Popen([orven, "-s", str(memory_kb)] + list(options) + ["setup.ov"],
                                        cwd=self.directory, env=server.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True)
        self.window = wait_until(self.find_window, 60, "the window")
        # Without a window manager the keys go to the window under the pointer.
        server.run("xdotool", "mousemove", "--window", self.window, "30", "30")
        wait_until(lambda: self.dump().endswith(">"), 60, "the first prompt")

    def find_window(self):
        if self.process.poll() is not None:
            raise RuntimeError("orven ended early: " + self.process.stdout.read())
        found = self.server.run("xdotool", "search", "--name", "^Orven$").stdout.split()
        return found[0] if found else None

    def dump(self):
        try:
            with open(os.path.join(self.directory, "dump.txt"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def type(self, text):
        self.server.run("xdotool", "type", "--delay", "10", text)

    def key(self, *names):
        self.server.run("xdotool", "key", "--delay", "20", *names)

    def statement(self, text, timeout=60):
        """Types a line and Return; waits until its output is complete (the next prompt, ">",
        or "$" inside a function definition)."""
        before = len(self.dump())
        self.type(text)
        self.key("Return")
        wait_until(lambda: len(self.dump()) > before and self.dump().endswith((">", "$")), timeout,
                   "the result of " + text)
        return self.dump()[before:]

    def screenshot(self):
        path = os.path.join(self.directory, "shot.png")
        done = self.server.run("import", "-window", self.window, "png:" + path)
        if done.returncode != 0:
            raise RuntimeError("import failed: " + done.stderr)
        return Image.open(path).convert("RGB")

    def geometry(self):
        info = self.server.run("xwininfo", "-id", self.window).stdout
        fields = {}
        for line in info.splitlines():
            if ":" in line:
                name, value = line.strip().split(":", 1)
                fields[name] = value.strip()
        return fields

    def finish(self):
        if self.process.poll() is None:
            self.key("Escape")  # ends a wait for a key, or clears the line
            self.type("quit")
            self.key("Return")
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.directory, ignore_errors=True)
        return self.process.returncode, self.process.stdout.read()


_glyphs = None


def glyphs():
    """Bitmap of each printable character of the font file, as a tuple of 0/1 rows."""
    global _glyphs
    if _glyphs is None:
        font = PcfFontFile.PcfFontFile(io.BytesIO(gzip.open(FONT_FILE).read()))
        _glyphs = {}
        for code in range(32, 127):
            image = font.glyph[code][3]
            bits = tuple(tuple(1 if image.getpixel((x, y)) else 0 for x in range(CELL_WIDTH))
                         for y in range(CELL_HEIGHT))
            _glyphs[bits] = chr(code)
    return _glyphs


def screen_text(image):
    """The text screen read back: one string per row; '?' for a cell that is no glyph.
    The cursor cell (inverse video) reads as its character; trailing blanks go."""
    table = glyphs()
    width, height = image.size
    gray = image.convert("L")
    rows = []
    for row in range((height - 2 * MARGIN) // LINE_HEIGHT):
        text = ""
        for column in range((width - 2 * MARGIN) // CELL_WIDTH):
            x0, y0 = MARGIN + column * CELL_WIDTH, MARGIN + row * LINE_HEIGHT
            bits = tuple(tuple(1 if gray.getpixel((x0 + x, y0 + y)) < 128 else 0 for x in range(CELL_WIDTH))
                         for y in range(CELL_HEIGHT))
            inverse = tuple(tuple(1 - b for b in line) for line in bits)
            text += table.get(bits) or table.get(inverse) or "?"
        rows.append(text.rstrip())
    return rows
