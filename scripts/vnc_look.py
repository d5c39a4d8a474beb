#!/usr/bin/env python3
"""A VNC viewer's two uses, without a window: what the screen shows, and a click or keys.

Speaks the RFB protocol (version 3.8, no password, raw pixels) to a VNC server on this machine,
as a person's viewer does, for scripts/headless_run.sh.

Usage:
  vnc_look.py PORT grab X Y WIDTH HEIGHT   the rectangle's pixels as rgb24 on standard output
  vnc_look.py PORT click X Y               a left click at a point of the screen
  vnc_look.py PORT type TEXT               TEXT typed (letters and digits), then Return
"""
import socket
import struct
import sys

RETURN_KEY = 0xFF0D


def receive(connection, size):
    data = bytearray()
    while len(data) < size:
        part = connection.recv(size - len(data))
        if not part:
            raise ConnectionError("the VNC server closed the connection")
        data += part
    return bytes(data)


def connect(port):
    connection = socket.create_connection(("127.0.0.1", port), timeout=20)
    version = receive(connection, 12)
    if not version.startswith(b"RFB 003."):
        raise ConnectionError(f"not a VNC server: {version!r}")
    connection.sendall(b"RFB 003.008\n")
    (count,) = struct.unpack("B", receive(connection, 1))
    if count == 0:
        (length,) = struct.unpack(">I", receive(connection, 4))
        raise ConnectionError(receive(connection, length).decode(errors="replace"))
    if 1 not in receive(connection, count):
        raise ConnectionError("the VNC server wants a password")
    connection.sendall(b"\x01")
    (result,) = struct.unpack(">I", receive(connection, 4))
    if result != 0:
        raise ConnectionError("the VNC server refused the viewer")
    connection.sendall(b"\x01")  # shared: other viewers stay
    width, height = struct.unpack(">HH", receive(connection, 4))
    receive(connection, 16)  # the server's pixel format, replaced below
    (name_length,) = struct.unpack(">I", receive(connection, 4))
    receive(connection, name_length)
    # 32 bits a pixel, little-endian, true colour: blue, green, red, unused.
    connection.sendall(
        struct.pack(">B3xBBBBHHHBBB3x", 0, 32, 24, 0, 1, 255, 255, 255, 16, 8, 0)
    )
    connection.sendall(struct.pack(">BxHi", 2, 1, 0))  # raw encoding only
    return connection, width, height


def grab(port, x, y, width, height):
    connection, screen_width, screen_height = connect(port)
    if x < 0 or y < 0 or x + width > screen_width or y + height > screen_height:
        raise ValueError("the rectangle leaves the screen")
    connection.sendall(struct.pack(">BBHHHH", 3, 0, x, y, width, height))
    picture = bytearray(width * height * 3)
    covered = 0
    while covered < width * height:
        (kind,) = struct.unpack("B", receive(connection, 1))
        if kind == 2:  # bell
            continue
        if kind == 3:  # cut text
            receive(connection, 3)
            (length,) = struct.unpack(">I", receive(connection, 4))
            receive(connection, length)
            continue
        if kind != 0:
            raise ConnectionError(f"unexpected message {kind} from the VNC server")
        receive(connection, 1)
        (rectangles,) = struct.unpack(">H", receive(connection, 2))
        for _ in range(rectangles):
            rx, ry, rw, rh, encoding = struct.unpack(">HHHHi", receive(connection, 12))
            if encoding != 0:
                raise ConnectionError(f"unexpected encoding {encoding}")
            pixels = receive(connection, rw * rh * 4)
            for row in range(rh):
                py = ry + row - y
                left, right = max(rx, x), min(rx + rw, x + width)
                if not 0 <= py < height or left >= right:
                    continue
                source = pixels[(row * rw + left - rx) * 4:(row * rw + right - rx) * 4]
                at = (py * width + left - x) * 3
                line = bytearray(len(source) // 4 * 3)
                line[0::3], line[1::3], line[2::3] = source[2::4], source[1::4], source[0::4]
                picture[at:at + len(line)] = line
            covered += rw * rh
    connection.close()
    sys.stdout.buffer.write(picture)


def click(port, x, y):
    connection, _, _ = connect(port)
    for buttons in (0, 1, 0):
        connection.sendall(struct.pack(">BBHH", 5, buttons, x, y))
    connection.close()


def type_text(port, text):
    connection, _, _ = connect(port)
    for key in [ord(c) for c in text] + [RETURN_KEY]:
        for down in (1, 0):
            connection.sendall(struct.pack(">BBxxI", 4, down, key))
    connection.close()


def main(arguments):
    port, command = int(arguments[0]), arguments[1]
    if command == "grab":
        grab(port, *map(int, arguments[2:6]))
    elif command == "click":
        click(port, int(arguments[2]), int(arguments[3]))
    elif command == "type":
        type_text(port, arguments[2])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
