#!/usr/bin/python3
# tests/check_pictures.py — draws pictures in ORVEN, exports them as PostScript
# and SVG, renders every PostScript file with Ghostscript and checks pixels of the
# result: lines where they were drawn, filled areas covering what lies behind
# them, texts where they were placed, bar fills in their colours. Every SVG file
# must pass an XML parser, and its rendering by rsvg-convert must have its dark
# pixels where the Ghostscript rendering has them (a coarse comparison).
#
# Usage: check_pictures.py ORVEN
import os
import shutil
import subprocess
import sys
import tempfile
import xml.dom.minidom

try:
    from PIL import Image
except ImportError:
    print("python3-pil is missing (the test command installs it)")
    sys.exit(1)

RESOLUTION = 144  # dots per inch of the renderings
# Graphics units (1024 across a 15 cm page) to pixels of a rendering.
SCALE = 15 / 2.54 * RESOLUTION / 1024

# name: statements drawing the picture (each file is exported as NAME.eps).
PICTURES = {
    "line": 'plot([0,1],[0,1]);',
    "text": 'window([100,100,900,900]); setplot([0,1,0,1]); frame(); textcolor(1); text("MMMMMMMM",[300,500]);',
    "bars": 'barcolor(10); barstyle("#"); bar([100,100,200,200]); barcolor(11); barstyle("#O"); '
            'bar([400,100,200,200]); barcolor(4); barstyle("O"); bar([700,100,200,200]);',
    "cover": 'setplot([0,1,0,1]); linewidth(5); plot([0,1],[0.5,0.5]); hold on; barcolor(12); barstyle("#"); '
             'bar([300,300,400,400]); hold off;',
    "solid": 'setplot([0,1,0,1]); linewidth(5); plot([0,1],[0.5,0.5]); hold on; linewidth(1); '
             'solid([-1,1],[-1;1],0); hold off;',
    # The surfaces and fields, for the renderers and the comparison.
    "mesh": 'x=-1:0.2:1; mesh(x\'*x);',
    "meshbar": 'meshbar([1,2,3;2,4,1]);',
    "wire": 'x=-1:0.2:1; wire(x,x\',x\'*x);',
    "solid cut": 'x=dup(-1:0.2:1,11); solid(x,x\',x*x\',[3,6]);',
    "solidhue": 'x=-1:0.2:1; huegrid(1); solidhue(x,x\',x\'*x,(x\'*x+1)/2.5); huegrid(0);',
    "density": 'x=-1:0.25:1; huegrid(1); density((x\'*x+1)/2.5); huegrid(0);',
    "contour": 'x=-1:0.1:1; contour(x\'*x,[-0.5,0,0.5]);',
    # Every kind of line, marker, bar and text, for the renderers and the comparison.
    "kinds": 'plot(0:0.1:1,sin(0:0.1:1)); hold on; linestyle("--"); plot([0,1],[0,0.5]); linestyle("->"); '
             'plot([0,0.5],[0.8,0.2]); linestyle("."); plot([0.2,0.9],[0.1,0.3]); linestyle("-"); '
             'markerstyle("x"); mark(0.1,0.1); markerstyle("o"); mark(0.2,0.1); markerstyle("<>"); mark(0.3,0.1); '
             'markerstyle("."); mark(0.4,0.1); markerstyle("+"); mark(0.5,0.1); markerstyle("[]"); mark(0.6,0.1); '
             'markerstyle("*"); mark(0.7,0.1); '
             'barstyle("|"); bar([100,600,50,100]); barstyle("-"); bar([160,600,50,100]); '
             'barstyle("/"); bar([280,600,50,100]); barstyle("\\"); bar([340,600,50,100]); '
             'barstyle("\\/"); bar([400,600,50,100]); '
             'text("Left (1) \\ & <2>",[500,100]); ctext("Centre",[500,200]); rtext("Right",[1000,300]); '
             'vutext("Up",[100,500]); vtext("Down",[900,500]); vcutext("Up centre",[200,500]); '
             'text(char(228)|char(169)|char(128)|char(7),[600,400]); hold off;',
}


def run_orven(orven, workdir, statements):
    script = statements + "\n"
    completed = subprocess.run([orven, "-t"], input=script, capture_output=True, text=True, cwd=workdir,
                               timeout=60)
    return completed.stdout


def render_postscript(path, png):
    completed = subprocess.run(["gs", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-dEPSCrop",
                                "-r%d" % RESOLUTION, "-sOutputFile=" + png, path],
                               capture_output=True, text=True, timeout=60)
    output = completed.stdout + completed.stderr
    if completed.returncode != 0 or "Error" in output:
        return None, output
    return Image.open(png).convert("RGB"), output


def render_svg(path, png, size):
    completed = subprocess.run(["rsvg-convert", "-b", "white", "-f", "png", "-w", str(size[0]), "-h", str(size[1]),
                                "-o", png, path], capture_output=True, text=True, timeout=60)
    if completed.returncode != 0:
        return None, completed.stderr
    return Image.open(png).convert("RGB"), completed.stderr


CELLS = 32  # the coarse grid of the comparison, per side


def dark_cells(image):
    """Cells of the grid holding ink: pixels with no channel near white, so that the
    anti-aliased thin lines of one renderer count like the solid ones of the other,
    and the light shaded fills do not count."""
    width, height = image.size
    counts = {}
    for k, rgb in enumerate(image.getdata()):
        if max(rgb) < 200:
            cell = ((k % width) * CELLS // width, (k // width) * CELLS // height)
            counts[cell] = counts.get(cell, 0) + 1
    return {cell for cell, n in counts.items() if n >= 2}


def compare_renderings(postscript_image, svg_image):
    """Cells dark in one rendering and empty in the other, besides their neighbours."""
    a, b = dark_cells(postscript_image), dark_cells(svg_image)
    def lonely(cells, other):
        return [c for c in cells if not any((c[0] + dx, c[1] + dy) in other for dx in (-1, 0, 1) for dy in (-1, 0, 1))]
    faults = []
    if not a:
        faults.append("the PostScript rendering has no dark pixels")
    missing, extra = lonely(a, b), lonely(b, a)
    if missing or extra:
        faults.append("SVG and PostScript differ in dark cells: %d only in PostScript, %d only in SVG"
                      % (len(missing), len(extra)))
    return faults


def pixel(image, gx, gy):
    return image.getpixel((int(gx * SCALE), int(gy * SCALE)))


def darkest_near(image, gx, gy, radius=3):
    px, py = int(gx * SCALE), int(gy * SCALE)
    return min(sum(image.getpixel((x, y))) / 3 for x in range(px - radius, px + radius + 1)
               for y in range(py - radius, py + radius + 1))


def dark_pixels(image, box):
    """Number of pixels darker than mid-grey inside a box of graphics coordinates."""
    x0, y0, x1, y1 = (int(v * SCALE) for v in box)
    return sum(1 for x in range(x0, x1) for y in range(y0, y1) if sum(image.getpixel((x, y))) < 3 * 128)


def near(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def shaded(rgb, hue=0.5):
    """The colour of a shaded fill: the colour lightened towards white by the hue."""
    return tuple(min(255, round((127.5 * v / 255 + 128) * 2 * hue)) for v in rgb)


def check_line(image):
    faults = []
    # plot([0,1],[0,1]) in the default window runs from (10, 1010) to (1010, 30).
    for t in (0.25, 0.5, 0.75):
        gx, gy = 10 + 1000 * t, 1010 - 980 * t
        if darkest_near(image, gx, gy) > 100:
            faults.append("the plot line is not dark at (%g, %g)" % (gx, gy))
    if darkest_near(image, 300, 700, 2) < 200:
        faults.append("dark pixels away from the line")
    return faults


def check_text(image):
    faults = []
    if dark_pixels(image, (300, 470, 700, 530)) < 50:
        faults.append("no text where it was placed")
    if dark_pixels(image, (120, 120, 880, 440)) + dark_pixels(image, (120, 560, 880, 880)) > 0:
        faults.append("dark pixels away from the text")
    return faults


def check_bars(image):
    faults = []
    # Filled bars take the bar colour lightened half-way to white; style "O" only outlines.
    expected = [((200, 200), shaded((220, 80, 80))), ((500, 200), shaded((80, 220, 80))),
                ((800, 200), (255, 255, 255))]
    for (gx, gy), colour in expected:
        got = pixel(image, gx, gy)
        if not near(got, colour):
            faults.append("bar at (%d, %d) is %s, not %s" % (gx, gy, got, colour))
    if darkest_near(image, 700, 200, 3) > 100:
        faults.append("the outlined bar has no outline")
    return faults


def check_cover(image):
    faults = []
    # The thick line runs across at y = 520; the filled bar from 300 to 700 covers its middle.
    if darkest_near(image, 200, 520) > 100:
        faults.append("the line is missing left of the bar")
    got = pixel(image, 500, 520)
    if not near(got, shaded((80, 80, 220))):
        faults.append("the filled bar does not cover the line: %s" % (got,))
    return faults


def check_solid(image):
    faults = []
    # The plane of one cell projects around the centre (510, 504) of the window and
    # covers the thick line at y = 520 there; the fill colours are the two greens.
    if darkest_near(image, 150, 520) > 100:
        faults.append("the line is missing beside the solid")
    for gx in (480, 510, 540):
        got = pixel(image, gx, 520)
        if not (near(got, (80, 220, 80)) or near(got, (0, 100, 0))):
            faults.append("the solid does not cover the line at (%d, 520): %s" % (gx, got))
    return faults


CHECKS = {"solid": check_solid, "line": check_line, "text": check_text, "bars": check_bars, "cover": check_cover}


def main():
    orven = os.path.realpath(sys.argv[1])
    for program, package in (("gs", "ghostscript"), ("rsvg-convert", "librsvg2-bin")):
        if not shutil.which(program):
            print("%s is missing (the test command installs %s)" % (program, package))
            return 1
    faults = []
    work = tempfile.mkdtemp()
    try:
        for name, statements in PICTURES.items():
            eps = os.path.join(work, name + ".eps")
            svg = os.path.join(work, name + ".svg")
            output = run_orven(orven, work, statements + '\npostscript "%s.eps"\nsvg("%s.svg");' % (name, name))
            if not os.path.exists(eps):
                faults.append("%s: no PostScript written:\n%s" % (name, output))
                continue
            image, gs_output = render_postscript(eps, os.path.join(work, name + ".png"))
            if image is None:
                faults.append("%s: Ghostscript failed:\n%s" % (name, gs_output[-2000:]))
                continue
            if name in CHECKS:
                faults += ["%s: %s" % (name, f) for f in CHECKS[name](image)]
            if not os.path.exists(svg):
                faults.append("%s: no SVG written:\n%s" % (name, output))
                continue
            try:
                xml.dom.minidom.parse(svg)
            except Exception as e:
                faults.append("%s: the SVG is not well-formed XML: %s" % (name, e))
                continue
            svg_image, rsvg_output = render_svg(svg, os.path.join(work, name + "-svg.png"), image.size)
            if svg_image is None:
                faults.append("%s: rsvg-convert failed:\n%s" % (name, rsvg_output))
                continue
            faults += ["%s: %s" % (name, f) for f in compare_renderings(image, svg_image)]
    finally:
        shutil.rmtree(work)
    for fault in faults:
        print(fault)
    if not faults:
        print("all pictures as expected")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
