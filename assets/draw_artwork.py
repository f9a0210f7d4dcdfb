#!/usr/bin/python3
"""Draws the main window's pictures into this folder as baseline JFIF files.

    logo.jpg          400 x 70, "Голосование" in lime outline letters with a soft glow; the
                      window shows only the top 50 rows, so the word and its swash stay above
                      row 48 and the rows below hold a faint reflection
    menu_zorvi.jpg    150 x 30 menu pictures: green letters shading from light to dark;
    menu_options.jpg  the menu images overlap by 6 rows, so every word keeps to the top 24
    menu_result.jpg

Needs Python 3 with PIL (Debian: python3-pil) and the fonts of the Debian packages
fonts-urw-base35 (URW Bookman Demi Italic) and fonts-dejavu-extra (DejaVu Sans Condensed Bold).
Run it from anywhere: ./assets/draw_artwork.py
"""

import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
LOGO_FONT = "/usr/share/fonts/opentype/urw-base35/URWBookman-DemiItalic.otf"
MENU_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
LIME = (50, 255, 50)
SCALE = 4  # everything is drawn four times larger, then shrunk for smooth edges


def save_jfif(image, name):
    image.save(os.path.join(HERE, name), "JPEG", quality=92, progressive=False, subsampling=0)


def draw_logo():
    width, height = 400 * SCALE, 70 * SCALE
    word = "Голосование"
    font = ImageFont.truetype(LOGO_FONT, 50 * SCALE)

    # Hand lettering never sits on a ruler: each letter gets its own small lift and tilt.
    jitter = random.Random(7)
    letters = []
    advance = 0.0
    for ch in word:
        letters.append((ch, advance, jitter.uniform(-1.5, 1.5) * SCALE, jitter.uniform(-4, 4)))
        advance += font.getlength(ch) * 0.97
    cap_top = font.getbbox("Г")[1]

    def letter_mask(stroke):
        mask = Image.new("L", (width, height), 0)
        for ch, x, lift, tilt in letters:
            pad = 20 * SCALE
            glyph = Image.new("L", (int(font.getlength(ch)) + 2 * pad, 80 * SCALE), 0)
            ImageDraw.Draw(glyph).text(
                (pad, 10 * SCALE), ch, font=font, fill=255, stroke_width=stroke, stroke_fill=255
            )
            glyph = glyph.rotate(tilt, resample=Image.BICUBIC, center=(glyph.width / 2, 50 * SCALE))
            left = int((width - advance) / 2 + x - pad)
            top = int(5 * SCALE - 10 * SCALE - cap_top + lift)
            box = (left, top, left + glyph.width, top + glyph.height)
            mask.paste(ImageChops.lighter(mask.crop(box), glyph), box[:2])
        return mask

    outer = letter_mask(int(1.7 * SCALE))
    inner = letter_mask(0)
    outline = ImageChops.subtract(outer, inner)

    # A swash under the word, thickest in its middle.
    swash = Image.new("L", (width, height), 0)
    pen = ImageDraw.Draw(swash)
    left, right = outer.getbbox()[0] + 30 * SCALE, outer.getbbox()[2] - 10 * SCALE
    steps = 200
    points = [
        (left + (right - left) * t, (45.5 - 1.8 * math.sin(1.1 * math.pi * t)) * SCALE)
        for t in (i / steps for i in range(steps + 1))
    ]
    for i in range(steps):
        thickness = max(1, int(SCALE * (0.8 + 2.6 * math.sin(math.pi * i / steps))))
        pen.line([points[i], points[i + 1]], fill=255, width=thickness)
    swash = ImageChops.subtract(swash, outer.filter(ImageFilter.MaxFilter(5)))
    glow = ImageChops.lighter(outer, swash).filter(ImageFilter.GaussianBlur(4 * SCALE))

    image = Image.new("RGB", (width, height), "black")
    image.paste((0, 120, 30), mask=glow)
    image.paste((0, 0, 0), mask=outer)
    image.paste(LIME, mask=outline)
    image.paste(LIME, mask=swash)
    image = image.resize((400, 70), Image.LANCZOS)

    # Below the visible frame: the word mirrored, fading out.
    mirrored = image.crop((0, 0, 400, 48)).transpose(Image.FLIP_TOP_BOTTOM)
    fade = Image.new("L", mirrored.size, 0)
    for row in range(mirrored.height):
        ImageDraw.Draw(fade).line([(0, row), (400, row)], fill=max(0, int(70 * (1 - row / 22))))
    reflection = Image.composite(mirrored, Image.new("RGB", mirrored.size), fade)
    reflection = reflection.crop((0, 0, 400, 21))
    image.paste(ImageChops.lighter(image.crop((0, 49, 400, 70)), reflection), (0, 49))
    save_jfif(image, "logo.jpg")


def draw_menus():
    width, height = 150 * SCALE, 30 * SCALE
    words = {
        "menu_zorvi.jpg": "Голосование",
        "menu_options.jpg": "Настройки",
        "menu_result.jpg": "Результаты",
    }
    # One size for all three: the largest at which the longest word fits.
    for size in range(24, 8, -1):
        font = ImageFont.truetype(MENU_FONT, size * SCALE)
        boxes = [(font.getbbox(w, stroke_width=SCALE), font.getbbox(w)) for w in words.values()]
        widest = max(rim[2] - letters[0] for rim, letters in boxes)
        if widest <= 142 * SCALE:
            break
    cap_top, baseline = font.getbbox("Н")[1], font.getbbox("Н")[3]
    top = 2 * SCALE - cap_top

    # Light at the tops of the capitals, dark at the baseline (descenders stay dark).
    shade = Image.new("RGB", (width, height))
    for row in range(height):
        t = min(1.0, max(0.0, (row - top - cap_top) / (baseline - cap_top)))
        colour = (int(180 - 175 * t), int(255 - 150 * t), int(150 - 145 * t))
        ImageDraw.Draw(shade).line([(0, row), (width, row)], fill=colour)

    for name, word in words.items():
        box = font.getbbox(word)
        left = (width - (box[2] - box[0])) // 2 - box[0]
        letters = Image.new("L", (width, height), 0)
        ImageDraw.Draw(letters).text((left, top), word, font=font, fill=255)
        rim = Image.new("L", (width, height), 0)
        ImageDraw.Draw(rim).text(
            (left, top), word, font=font, fill=255, stroke_width=SCALE, stroke_fill=255
        )
        image = Image.new("RGB", (width, height), "black")
        image.paste((0, 60, 10), mask=rim)
        image.paste(shade, mask=letters)
        save_jfif(image.resize((150, 30), Image.LANCZOS), name)


if __name__ == "__main__":
    draw_logo()
    draw_menus()
