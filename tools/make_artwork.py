#!/usr/bin/env python3
"""Writes the desktop layer's artwork as SVG files: tool-bar icons, bar-button and banner
backgrounds, effect and corner buttons into ui/widgets/images, cursor images into
ui/widgets/cursors. The drawings share one grid, one line width and one ink colour (#333333,
which the program swaps for a light ink in the dark appearance); cursors are black on white so
that they show on any background. Run it after changing a drawing and commit its output.

    python3 tools/make_artwork.py [--repo DIR]
"""
import argparse
import pathlib

INK = '#333333'
ACCENT = '#2f7bd9'
PAPER = '#ffffff'
SHADE = '#9a9a9a'
LINE = 1.5


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>\n')


def stroke(d, colour=INK, width=LINE, fill='none', extra=''):
    return (f'<path d="{d}" fill="{fill}" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"{extra}/>')


def fill(d, colour=INK, extra=''):
    return f'<path d="{d}" fill="{colour}"{extra}/>'


def rect(x, y, w, h, colour=INK, width=LINE, paint='none', rx=0):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{paint}" '
            f'stroke="{colour}" stroke-width="{width}"/>')


def box(x, y, w, h, paint, rx=0):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{paint}"/>'


def page(x=4.5, y=2.5, w=11, h=15):
    return rect(x, y, w, h, paint=PAPER, rx=1)


# ---------------------------------------------------------------------------------------------
# Tool bar (20 x 20)

def arrow_head(x, y, direction, size=3):
    """A small open arrow head with its tip at (x, y)."""
    s = size
    heads = {
        'left': f'M{x + s} {y - s}L{x} {y}L{x + s} {y + s}',
        'right': f'M{x - s} {y - s}L{x} {y}L{x - s} {y + s}',
        'up': f'M{x - s} {y + s}L{x} {y}L{x + s} {y - s}',
        'down': f'M{x - s} {y - s}L{x} {y}L{x + s} {y - s}',
    }
    return stroke(heads[direction])


def toolbar_icons():
    icons = {}
    icons['save'] = (rect(3, 3, 14, 14, rx=1.5, paint=PAPER) + box(6, 3.75, 8, 4.5, SHADE)
                     + rect(6, 11, 8, 6, width=1.2) + stroke('M10 3.5V7'))
    icons['print'] = (rect(6, 2.5, 8, 6, paint=PAPER) + rect(2.5, 8, 15, 7, rx=1.5, paint=SHADE)
                      + rect(6, 12, 8, 5.5, paint=PAPER) + stroke('M7.5 14.5H12.5', width=1))
    icons['undo'] = stroke('M5 8H12.5A4.5 4.5 0 0 1 12.5 17H8') + arrow_head(5, 8, 'left')
    icons['redo'] = stroke('M15 8H7.5A4.5 4.5 0 0 0 7.5 17H12') + arrow_head(15, 8, 'right')
    icons['cut'] = ('<circle cx="6" cy="15" r="2.5" fill="none" stroke="#333333" stroke-width="1.5"/>'
                    '<circle cx="14" cy="15" r="2.5" fill="none" stroke="#333333" stroke-width="1.5"/>'
                    + stroke('M7.5 13L14.5 3M12.5 13L5.5 3'))
    icons['copy'] = rect(3, 3, 9, 11, paint=PAPER, rx=1) + rect(8, 6, 9, 11, paint=PAPER, rx=1)
    icons['paste'] = (rect(3.5, 4, 11, 13.5, paint=SHADE, rx=1.5) + rect(7, 2.5, 4, 3, paint=PAPER, rx=1)
                      + rect(9, 8.5, 8, 9, paint=PAPER, rx=1))
    icons['duplicate'] = (rect(2.5, 2.5, 10, 10, paint=SHADE, rx=1) + rect(7.5, 7.5, 10, 10, paint=PAPER, rx=1)
                          + stroke('M12.5 10.5V14.5M10.5 12.5H14.5', colour=ACCENT))
    grid = ''.join(f'<circle cx="{x}" cy="{y}" r="1" fill="{INK}"/>' for x in (4, 10, 16) for y in (4, 10, 16))
    icons['snap-grid'] = grid + stroke('M4 16L10 10', colour=ACCENT, width=2)
    icons['snap-margins'] = (rect(2.5, 2.5, 15, 15, paint=PAPER)
                             + f'<rect x="5.5" y="5.5" width="9" height="9" fill="none" stroke="{ACCENT}" '
                               f'stroke-width="1" stroke-dasharray="2 1.5"/>')
    icons['show-grid'] = rect(2.5, 2.5, 15, 15) + stroke('M7.5 2.5V17.5M12.5 2.5V17.5M2.5 7.5H17.5M2.5 12.5H17.5',
                                                             width=1)
    icons['crosshairs'] = (stroke('M10 1.5V7M10 13V18.5M1.5 10H7M13 10H18.5')
                           + '<circle cx="10" cy="10" r="1.5" fill="#2f7bd9"/>')
    icons['group'] = (f'<rect x="2.5" y="2.5" width="15" height="15" fill="none" stroke="{INK}" stroke-width="1" '
                      f'stroke-dasharray="2 1.5"/>' + box(5, 5, 6, 6, SHADE) + rect(9, 9, 6, 6, paint=PAPER))
    icons['ungroup'] = box(3, 3, 7, 7, SHADE) + rect(10, 10, 7, 7, paint=PAPER)
    # Two overlapping sheets; the one that moves is blue, and a short arrow says one step.
    back, front = (2.5, 2.5), (7.5, 7.5)
    sheet = lambda at, paint: rect(at[0], at[1], 10, 10, paint=paint)
    icons['bring-to-front'] = sheet(back, SHADE) + sheet(front, ACCENT)
    icons['send-to-back'] = sheet(front, SHADE) + sheet(back, ACCENT)
    icons['bring-forward'] = (sheet(back, SHADE) + sheet(front, PAPER)
                              + stroke('M15 6V2.5M13 4.5L15 2.5L17 4.5', colour=ACCENT))
    icons['send-backward'] = (sheet(front, SHADE) + sheet(back, PAPER)
                              + stroke('M5 14V17.5M3 15.5L5 17.5L7 15.5', colour=ACCENT))
    bars = {
        'align-left': ('M3 2V18', [(3, 4.5, 10), (3, 11, 14)], 'h'),
        'align-centre': ('M10 2V18', [(5, 4.5, 10), (3, 11, 14)], 'h'),
        'align-right': ('M17 2V18', [(7, 4.5, 10), (3, 11, 14)], 'h'),
        'align-top': ('M2 3H18', [(4.5, 3, 10), (11, 3, 14)], 'v'),
        'align-middle': ('M2 10H18', [(4.5, 5, 10), (11, 3, 14)], 'v'),
        'align-bottom': ('M2 17H18', [(4.5, 7, 10), (11, 3, 14)], 'v'),
    }
    for name, (guide, blocks, orientation) in bars.items():
        body = ''
        for a, b, length in blocks:
            if orientation == 'h':
                body += rect(a, b, length, 4.5, paint=SHADE, width=1)
            else:
                body += rect(a, b, 4.5, length, paint=SHADE, width=1)
        icons[name] = body + stroke(guide, colour=ACCENT)
    icons['flip-horizontal'] = (fill('M8.5 4L2.5 16H8.5Z', SHADE) + stroke('M8.5 4L2.5 16H8.5Z', width=1.2)
                                + stroke('M11.5 4L17.5 16H11.5Z', width=1.2)
                                + stroke('M10 1.5V18.5', colour=ACCENT, width=1))
    icons['flip-vertical'] = (fill('M4 8.5L16 2.5V8.5Z', SHADE) + stroke('M4 8.5L16 2.5V8.5Z', width=1.2)
                              + stroke('M4 11.5L16 17.5V11.5Z', width=1.2)
                              + stroke('M1.5 10H18.5', colour=ACCENT, width=1))
    for degrees, label in ((90, '90'), (5, '5')):
        sweep = 'M10 3.5A6.5 6.5 0 1 1 3.5 10' if degrees == 90 else 'M7 4A6.5 6.5 0 0 1 15.5 6'
        icons[f'rotate-{label}-clockwise'] = stroke(sweep) + box(8.5, 8.5, 3, 3, ACCENT) + (
            arrow_head(3.5, 10, 'down', 2.5) if degrees == 90 else arrow_head(15.5, 6, 'down', 2.5))
        mirrored = f'<g transform="translate(20 0) scale(-1 1)">{icons[f"rotate-{label}-clockwise"]}</g>'
        icons[f'rotate-{label}-anticlockwise'] = mirrored
    icons['tc_website'] = ('<circle cx="10" cy="10" r="7.5" fill="none" stroke="#333333" stroke-width="1.5"/>'
                           + stroke('M2.5 10H17.5M10 2.5C6 6 6 14 10 17.5M10 2.5C14 6 14 14 10 17.5', width=1))
    icons['tc_templates'] = (page(3.5, 2.5, 9, 12) + page(7.5, 5.5, 9, 12)
                             + stroke('M9.5 9H14.5M9.5 11.5H14.5M9.5 14H12.5', width=1))
    icons['tc_videos'] = rect(2.5, 4.5, 15, 11, rx=2, paint=SHADE) + fill('M8.5 7.5L13 10L8.5 12.5Z', PAPER)
    return {name: svg(20, 20, body) for name, body in icons.items()}


# ---------------------------------------------------------------------------------------------
# Bar buttons and banners

def gradient(name, top, bottom, vertical=True):
    x2, y2 = ('0', '1') if vertical else ('1', '0')
    return (f'<defs><linearGradient id="{name}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient></defs>')


def bar_images():
    images = {}
    images['bar_button_bg_100x22'] = svg(100, 22, gradient('g', '#eef3fa', '#c9d7ea')
                                          + '<rect width="100" height="22" fill="url(#g)"/>'
                                          + '<rect y="21" width="100" height="1" fill="#8fa3bf"/>')
    images['bar_button_bg_d_100x22'] = svg(100, 22, gradient('g', '#9cc1ee', '#5f95d8')
                                            + '<rect width="100" height="22" fill="url(#g)"/>'
                                            + '<rect y="21" width="100" height="1" fill="#3d6fae"/>')
    for kind, (top, bottom, line) in {'inspector': ('#e4e4e4', '#c8c8c8', '#a0a0a0'),
                                      'shapelib': ('#dde4ec', '#c2ccd8', '#98a4b4')}.items():
        images[f'{kind}_palette_banner_bg_1x20'] = svg(1, 20, gradient('g', top, bottom)
                                                      + '<rect width="1" height="20" fill="url(#g)"/>'
                                                      + f'<rect y="19" width="1" height="1" fill="{line}"/>')
        images[f'{kind}_palette_banner_bg_d_1x20'] = svg(1, 20, gradient('g', '#a9c8ef', '#75a3dc')
                                                        + '<rect width="1" height="20" fill="url(#g)"/>'
                                                        + '<rect y="19" width="1" height="1" fill="#4f7fb9"/>')
    images['disclosure-closed'] = svg(10, 10, fill('M3 1.5L8 5L3 8.5Z'))
    images['disclosure-open'] = svg(10, 10, fill('M1.5 3H8.5L5 8Z'))
    return images


# ---------------------------------------------------------------------------------------------
# Character effect buttons (20 x 20): off, on ("_d") and mixed ("_mult")

# Each effect's letter drawn as strokes on a 20 x 20 grid.
EFFECT_GLYPHS = {
    'bold': stroke('M6 4H11A3 3 0 0 1 11 10H6ZM6 10H12A3.5 3.5 0 0 1 12 17H6ZM6 4V17', width=2.6),
    'italic': stroke('M9 4H15M5 16H11M12 4L8 16', width=1.5),
    'underline': stroke('M6 3V10A4 4 0 0 0 14 10V3M4.5 17H15.5', width=1.5),
    'strikethrough': stroke('M14 5.5C13 3.5 7 3 6.5 6.5C6 10 14 9.5 14 13.5C14 17 7 17 6 14.5', width=1.5)
                     + stroke('M3.5 10.5H16.5', colour=ACCENT, width=1.5),
    'superscript': stroke('M3 8L10 16M10 8L3 16', width=1.5) + stroke('M12.5 5A2 2 0 1 1 15.5 7L12.5 10H16.5',
                                                                       width=1.2),
    'subscript': stroke('M3 4L10 12M10 4L3 12', width=1.5) + stroke('M12.5 13A2 2 0 1 1 15.5 15L12.5 18H16.5',
                                                                     width=1.2),
    'outline': stroke('M4 17L8.5 3H11.5L16 17M6.5 12H13.5', width=3.2) + stroke('M4 17L8.5 3H11.5L16 17M6.5 12H13.5',
                                                                               colour=PAPER, width=1.2),
}


def effect_buttons():
    images = {}
    for effect, glyph in EFFECT_GLYPHS.items():
        images[f'{effect}_button_char_20x20'] = svg(20, 20, glyph)
        images[f'{effect}_button_char_d_20x20'] = svg(20, 20, box(0.5, 0.5, 19, 19, '#cfe0f7', rx=3)
                                                      + rect(0.5, 0.5, 19, 19, colour=ACCENT, width=1, rx=3) + glyph)
        images[f'{effect}_button_char_mult_20x20'] = svg(20, 20, glyph + stroke('M13 18.5H18.5', colour=ACCENT,
                                                                                  width=1.5))
    return images


# ---------------------------------------------------------------------------------------------
# Corner buttons (20 x 20): the eight corner types drawn on a rectangle's upper right corner,
# and the six ranges of corner angles.

CORNERS = {
    'radius': 'M3 17V3H9A8 8 0 0 1 17 11V17',
    'scoop': 'M3 17V3H9A8 8 0 0 0 17 11V17',
    'chamfer': 'M3 17V3H9L17 11V17',
    'notch': 'M3 17V3H9V11H17V17',
    'twist': 'M3 17V3H11C15 3 9 11 13 11C16 11 17 9 17 7V17',
    'ear': 'M3 17V3H9C9 7 13 11 17 11V17M9 3C13 3 17 7 17 11',
    'knot': 'M3 17V3H11C17 3 17 9 13 9C9 9 9 3 15 5C17 6 17 9 17 11V17',
    'swirl': 'M3 17V3H9C14 3 17 6 17 10C17 13 13 13 13 10C13 8 15 8 15 9.5M17 10V17',
}

ANGLES = {
    'angle-acute': 'M3 16H17M3 16L13 5',
    'angle-90': 'M4 16H17M4 16V3',
    'angle-obtuse': 'M8 16H18M8 16L3 5',
    'angle-reflex-below-270': 'M10 10H18M10 10L4 16',
    'angle-270': 'M10 10H18M10 10V18',
    'angle-reflex-above-270': 'M10 10H18M10 10L15 17',
}
# The arcs that mark the range each angle button stands for.
ANGLE_ARCS = {
    'angle-acute': 'M8 16A5 5 0 0 0 6.5 12.3',
    'angle-90': 'M4 12H8V16',
    'angle-obtuse': 'M12 16A4 4 0 0 0 6.5 12.5',
    'angle-reflex-below-270': 'M13 10A3 3 0 1 0 8 12',
    'angle-270': 'M13 10A3 3 0 1 0 10 13',
    'angle-reflex-above-270': 'M13 10A3 3 0 1 0 11.8 12.4',
}


def corner_buttons():
    images = {}
    for name, d in CORNERS.items():
        images[f'corner-{name}'] = svg(20, 20, fill(d + 'Z', SHADE) + stroke(d))
    for name, d in ANGLES.items():
        images[name] = svg(20, 20, stroke(ANGLE_ARCS[name], colour=ACCENT, width=1.2) + stroke(d))
    return images


# ---------------------------------------------------------------------------------------------
# Cursors: black drawings with a white outline, sized as their names say.

BLACK = '#000000'
WHITE = '#ffffff'


def outlined(d, width=1.5):
    return (f'<path d="{d}" fill="none" stroke="{WHITE}" stroke-width="{width + 2}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="{BLACK}" stroke-width="{width}" stroke-linecap="round" '
            f'stroke-linejoin="round"/>')


def solid(d):
    return f'<path d="{d}" fill="{BLACK}" stroke="{WHITE}" stroke-width="1" stroke-linejoin="round"/>'


def no_entry(cx, cy, r):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{WHITE}" stroke="{BLACK}" stroke-width="1.5"/>'
            + f'<path d="M{cx - r * 0.7} {cy + r * 0.7}L{cx + r * 0.7} {cy - r * 0.7}" stroke="{BLACK}" '
              f'stroke-width="1.5"/>')


def ibeam(height, x):
    top, bottom = 2.5, height - 2.5
    return outlined(f'M{x - 2.5} {top}H{x + 2.5}M{x} {top}V{bottom}M{x - 2.5} {bottom}H{x + 2.5}', 1.2)


def plus(x, y):
    return outlined(f'M{x - 2.5} {y}H{x + 2.5}M{x} {y - 2.5}V{y + 2.5}', 1.2)


def path_mark(x, y):
    return outlined(f'M{x - 3} {y + 1}C{x - 1} {y - 2} {x + 1} {y + 2} {x + 3} {y - 1}', 1.2)


def four_way(size):
    c = size / 2
    a = c - 1.5
    d = (f'M{c} {c - a}V{c + a}M{c - a} {c}H{c + a}'
         f'M{c - 2.5} {c - a + 2.5}L{c} {c - a}L{c + 2.5} {c - a + 2.5}'
         f'M{c - 2.5} {c + a - 2.5}L{c} {c + a}L{c + 2.5} {c + a - 2.5}'
         f'M{c - a + 2.5} {c - 2.5}L{c - a} {c}L{c - a + 2.5} {c + 2.5}'
         f'M{c + a - 2.5} {c - 2.5}L{c + a} {c}L{c + a - 2.5} {c + 2.5}')
    return outlined(d, 1.3)


def flow_box(kind, inward):
    """A small frame (column) or curve (path) with an arrow into or out of it."""
    mark = (f'<rect x="9.5" y="5.5" width="11" height="13" fill="{WHITE}" stroke="{BLACK}" stroke-width="1.3"/>'
            + f'<path d="M12 9H18M12 12H18M12 15H16" stroke="{BLACK}" stroke-width="1"/>'
            if kind == 'column' else outlined('M9.5 18C12 8 17 16 21 6', 1.3))
    arrow = outlined('M1.5 12H8M5.5 9.5L8 12L5.5 14.5' if inward else 'M1.5 12H8M4 9.5L1.5 12L4 14.5', 1.3)
    return mark + arrow


def cursors():
    images = {}
    images['4-way-arrow-21x21'] = svg(21, 21, four_way(21))
    images['4-way-arrow-no-entry-28x28'] = svg(28, 28, four_way(21) + no_entry(22, 22, 5))
    images['crosshair-19x19'] = svg(19, 19, outlined('M9.5 1.5V7.5M9.5 11.5V17.5M1.5 9.5H7.5M11.5 9.5H17.5', 1.2))
    magnifier = ('<circle cx="7" cy="7" r="5" fill="#ffffff" stroke="#000000" stroke-width="1.5"/>'
                 + outlined('M10.7 10.7L17.5 17.5', 2.2))
    images['zoom-in-20x20'] = svg(20, 20, magnifier + f'<path d="M4.5 7H9.5M7 4.5V9.5" stroke="{BLACK}" '
                                                      f'stroke-width="1.3"/>')
    images['zoom-out-20x20'] = svg(20, 20, magnifier + f'<path d="M4.5 7H9.5" stroke="{BLACK}" stroke-width="1.3"/>')
    images['text-column-cursor-15x20'] = svg(15, 20, ibeam(20, 7.5) + outlined('M11 6H14M11 9H14M11 12H14', 0.9))
    images['text-column-cursor-plus-18x20'] = svg(18, 20, ibeam(20, 6) + plus(14, 15))
    images['text-path-cursor-17x20'] = svg(17, 20, ibeam(20, 6) + path_mark(12.5, 10))
    images['text-path-cursor-plus-18x20'] = svg(18, 20, ibeam(20, 6) + path_mark(13, 6) + plus(14, 15))
    images['text-flow-column-out-24x24'] = svg(24, 24, flow_box('column', False))
    images['text-flow-column-in-24x24'] = svg(24, 24, flow_box('column', True))
    images['text-flow-path-out-24x24'] = svg(24, 24, flow_box('path', False))
    images['text-flow-path-in-24x24'] = svg(24, 24, flow_box('path', True))
    images['no-entry-20x20'] = svg(20, 20, no_entry(10, 10, 7.5))
    arrow = 'M2 1.5V14L5.2 11L7.6 15.8L9.6 14.8L7.3 10.2H11.5Z'
    images['arrowhead-16x16'] = svg(16, 16, solid(arrow))
    images['arrowhead-inverse-16x16'] = svg(16, 16, f'<path d="{arrow}" fill="{WHITE}" stroke="{BLACK}" '
                                                    f'stroke-width="1" stroke-linejoin="round"/>')
    return images


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--repo', default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    args = parser.parse_args()
    images_dir = args.repo / 'ui' / 'widgets' / 'images'
    cursors_dir = args.repo / 'ui' / 'widgets' / 'cursors'
    images_dir.mkdir(parents=True, exist_ok=True)
    cursors_dir.mkdir(parents=True, exist_ok=True)
    groups = [(images_dir, toolbar_icons()), (images_dir, bar_images()), (images_dir, effect_buttons()),
              (images_dir, corner_buttons()), (cursors_dir, cursors())]
    count = 0
    for folder, drawings in groups:
        for name, content in sorted(drawings.items()):
            (folder / f'{name}.svg').write_text(content, encoding='utf-8')
            count += 1
    print(f'{count} drawings written')


if __name__ == '__main__':
    main()
