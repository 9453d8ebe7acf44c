#!/usr/bin/python3
"""Writes the program's bitmap and icon files in the exact formats it ships.

    make_assets.py bmp OUT.bmp IN.ppm          24-bit uncompressed BMP from a binary PPM (P6)
    make_assets.py ico OUT.ico IN-32.txt IN-16.txt
                                               16-colour icon from two pixel grids
    make_assets.py rgba OUT.rgba IN.ico        the icon's images decoded to raw pixels, which
                                               the program reads without an image decoder

The grids are plain text, one character a pixel, one line a row; lines starting with '#'
are comments. Each character names one colour of the standard 16-colour palette, or '.'
for a transparent pixel (see PALETTE). Standard library only, so rendering needs nothing
beyond the Debian tools named in packages.txt.
"""

import struct
import sys

# Character -> (index, RGB) in the standard 16-colour palette, in palette order.
PALETTE = {
    'K': (0, (0x00, 0x00, 0x00)),   # black
    'm': (1, (0x80, 0x00, 0x00)),   # maroon
    'g': (2, (0x00, 0x80, 0x00)),   # green
    'o': (3, (0x80, 0x80, 0x00)),   # olive
    'n': (4, (0x00, 0x00, 0x80)),   # navy
    'p': (5, (0x80, 0x00, 0x80)),   # purple
    't': (6, (0x00, 0x80, 0x80)),   # teal
    's': (7, (0xC0, 0xC0, 0xC0)),   # silver
    'd': (8, (0x80, 0x80, 0x80)),   # grey
    'R': (9, (0xFF, 0x00, 0x00)),   # red
    'L': (10, (0x00, 0xFF, 0x00)),  # lime
    'Y': (11, (0xFF, 0xFF, 0x00)),  # yellow
    'B': (12, (0x00, 0x00, 0xFF)),  # blue
    'M': (13, (0xFF, 0x00, 0xFF)),  # fuchsia
    'C': (14, (0x00, 0xFF, 0xFF)),  # aqua
    'W': (15, (0xFF, 0xFF, 0xFF)),  # white
}
TRANSPARENT = '.'


def fail(message):
    sys.exit(f'make_assets.py: {message}')


def padded(row_bytes):
    """Rows of a DIB are padded to a multiple of four bytes."""
    return (row_bytes + 3) & ~3


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1  # the single whitespace byte before the pixels
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b'P6' or maxval != 255:
        fail(f'{path}: expected an 8-bit binary PPM')
    pixels = data[pos:pos + width * height * 3]
    if len(pixels) != width * height * 3:
        fail(f'{path}: truncated')
    return width, height, pixels


def write_bmp(out_path, ppm_path):
    width, height, rgb = read_ppm(ppm_path)
    stride = padded(width * 3)
    rows = []
    for y in reversed(range(height)):  # bottom-up
        line = bytearray()
        for x in range(width):
            r, g, b = rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]
            line += bytes((b, g, r))
        rows.append(bytes(line) + b'\0' * (stride - width * 3))
    image = b''.join(rows)
    offset = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(image), 0, 0, offset)
    # 3780 pixels per metre is 96 dpi; BI_RGB (0), no palette.
    info_header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(image), 3780, 3780, 0, 0)
    with open(out_path, 'wb') as f:
        f.write(file_header + info_header + image)


def read_grid(path, size):
    with open(path, encoding='ascii') as f:
        rows = [line.rstrip('\n') for line in f if not line.startswith('#')]
    rows = [row for row in rows if row != '']
    if len(rows) != size or any(len(row) != size for row in rows):
        fail(f'{path}: expected {size} rows of {size} characters')
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != TRANSPARENT and ch not in PALETTE:
                fail(f'{path}:{y + 1}:{x + 1}: unknown colour {ch!r}')
    return rows


def icon_image(rows):
    """One icon image: BITMAPINFOHEADER, palette, 4-bit colour bitmap, 1-bit AND mask."""
    size = len(rows)
    xor_stride = padded((size * 4 + 7) // 8)
    and_stride = padded((size + 7) // 8)
    xor_rows = []
    and_rows = []
    for row in reversed(rows):  # bottom-up
        xor_line = bytearray(xor_stride)
        and_line = bytearray(and_stride)
        for x, ch in enumerate(row):
            # A transparent pixel is black in the colour bitmap and set in the mask,
            # so the screen shows through unchanged.
            index = 0 if ch == TRANSPARENT else PALETTE[ch][0]
            xor_line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if ch == TRANSPARENT:
                and_line[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xor_line))
        and_rows.append(bytes(and_line))
    bits = b''.join(xor_rows) + b''.join(and_rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, len(bits), 0, 0, 0, 0)
    palette = b''.join(bytes((b, g, r, 0)) for _, (r, g, b) in sorted(PALETTE.values()))
    return header + palette + bits


def write_ico(out_path, grid32_path, grid16_path):
    images = [(32, icon_image(read_grid(grid32_path, 32))), (16, icon_image(read_grid(grid16_path, 16)))]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b''
    for size, data in images:
        entries += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(out_path, 'wb') as f:
        f.write(directory + entries + b''.join(data for _, data in images))


def write_rgba(out_path, ico_path):
    """Every image of an .ico of ours, decoded: rows top-down, four bytes a pixel in the order
    red, green, blue, alpha, the images one after the other in the file's order. A transparent
    pixel is all zero."""
    with open(ico_path, 'rb') as f:
        data = f.read()
    _, kind, count = struct.unpack_from('<HHH', data, 0)
    if kind != 1:
        fail(f'{ico_path}: not an icon')
    out = bytearray()
    for i in range(count):
        size, _, _, _, _, bits_per_pixel, _, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        if bits_per_pixel != 4:
            fail(f'{ico_path}: image {i} is not 4 bits a pixel')
        palette_at = offset + 40
        xor_at = palette_at + 16 * 4
        xor_stride = padded((size * 4 + 7) // 8)
        and_stride = padded((size + 7) // 8)
        and_at = xor_at + xor_stride * size
        for y in range(size):
            row = size - 1 - y  # the bitmaps are stored bottom-up
            for x in range(size):
                if data[and_at + row * and_stride + x // 8] & (0x80 >> (x % 8)):
                    out += bytes(4)
                    continue
                byte = data[xor_at + row * xor_stride + x // 2]
                index = byte >> 4 if x % 2 == 0 else byte & 0x0F
                b, g, r, _ = data[palette_at + 4 * index:palette_at + 4 * index + 4]
                out += bytes((r, g, b, 255))
    with open(out_path, 'wb') as f:
        f.write(bytes(out))


def main(argv):
    if len(argv) == 4 and argv[1] == 'bmp':
        write_bmp(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == 'ico':
        write_ico(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == 'rgba':
        write_rgba(argv[2], argv[3])
    else:
        fail('usage: make_assets.py bmp OUT.bmp IN.ppm | ico OUT.ico IN-32.txt IN-16.txt'
             ' | rgba OUT.rgba IN.ico')


if __name__ == '__main__':
    main(sys.argv)
