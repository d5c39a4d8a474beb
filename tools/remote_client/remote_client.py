#!/usr/bin/env python3
"""A small client of NORVI's three servers, for trying them by hand.

    remote_client.py phone  [--host H] [--port 7612] CMD...      e.g. 100 600 605 301 401
    remote_client.py web    [--host H] [--port 3030] --password P [--frames N] [--channel C]
    remote_client.py status [--host H] [--port 3031] [--set M1,M2,M3,M4] [--codes C1,C2,C3,C4]

The phone mode prints every reply; a picture header (30n<length>) is followed by fetching the
bytes (40n-1) into picture-<n>.jpg. The web mode signs in, asks for frames of one channel and
writes each compressed picture to frame-<i>.mp43. The status mode sends a Set when asked, then
a Query, and prints the reply.
"""
import argparse
import socket
import struct
import sys
import time


def receive(sock, size, timeout=5.0):
    sock.settimeout(timeout)
    data = b""
    while len(data) < size:
        chunk = sock.recv(size - len(data))
        if not chunk:
            raise ConnectionError("closed by the server")
        data += chunk
    return data


def receive_line(sock, timeout=2.0):
    sock.settimeout(timeout)
    data = b""
    try:
        while not data.endswith(b"\n"):
            chunk = sock.recv(1)
            if not chunk:
                break
            data += chunk
            if data == b"905":
                break
    except socket.timeout:
        pass
    return data


def phone(args):
    with socket.create_connection((args.host, args.port)) as sock:
        for command in args.commands:
            sock.sendall(command.encode())
            reply = receive_line(sock)
            print(f"{command} -> {reply!r}")
            if command.startswith("30") and reply.startswith(command.encode()):
                length = int(reply[3:].strip())
                sock.sendall(str(int(command) + 99).encode())
                picture = receive(sock, length)
                name = f"picture-{command[2]}.jpg"
                with open(name, "wb") as out:
                    out.write(picture)
                print(f"   {length} bytes -> {name}")


def web_record(kind, text=b"", channel=0, wanted=()):
    record = bytearray(116)
    record[0:len(text)] = text[:9]
    record[56] = kind
    struct.pack_into("<I", record, 80, channel)
    for ch in wanted:
        record[105 + ch - 1] = 1
    return bytes(record)


def web(args):
    with socket.create_connection((args.host, args.port)) as sock:
        first = receive(sock, 116)
        print(f"connected: type 0x{first[56]:02x}")
        sock.sendall(web_record(0xD1, args.password.encode()))
        reply = receive(sock, 116)
        print(f"sign-in: type 0x{reply[56]:02x}")
        if reply[56] != 0x6F:
            return 1
        names = [reply[i:i + 10].split(b"\0")[0].decode(errors="replace") for i in (10, 20, 30, 40)]
        states = struct.unpack_from("<4I", reply, 84)
        text = reply[0:10].split(b"\0")[0]
        cameras = struct.unpack_from("<I", reply, 80)[0]
        print(f"  time {text!r}, names {names}, states {states}, cameras {cameras}, "
              f"alerts 0x{reply[52]:02x}")
        start = time.monotonic()
        for i in range(args.frames):
            sock.sendall(web_record(0x66, channel=args.channel, wanted=(args.channel,)))
            while True:
                record = receive(sock, 116)
                if record[56] == 0x66:
                    break
                print(f"  notice: type 0x{record[56]:02x}")
            length = struct.unpack_from("<I", record, 112)[0]
            picture = receive(sock, length)
            with open(f"frame-{i}.mp43", "wb") as out:
                out.write(picture)
            print(f"  frame {i}: channel {struct.unpack_from('<I', record, 80)[0]}, {length} bytes")
        elapsed = time.monotonic() - start
        print(f"{args.frames} frames in {elapsed:.2f} s ({args.frames / elapsed:.1f} per second)")
    return 0


def status(args):
    with socket.create_connection((args.host, args.port)) as sock:
        if args.set or args.codes:
            block = bytearray(64)
            struct.pack_into("<H", block, 0, 1)
            if args.codes:
                struct.pack_into("<4I", block, 12, *map(int, args.codes.split(",")))
            if args.set:
                struct.pack_into("<4I", block, 36, *map(int, args.set.split(",")))
            sock.sendall(bytes(block))
            time.sleep(0.5)
        query = bytearray(64)
        struct.pack_into("<H", query, 0, 2)
        sock.sendall(bytes(query))
        reply = receive(sock, 64)
        kind, = struct.unpack_from("<H", reply, 0)
        length, = struct.unpack_from("<I", reply, 4)
        print(f"type {kind}, length {length}, alert codes {struct.unpack_from('<4I', reply, 12)}, "
              f"states {struct.unpack_from('<4I', reply, 36)}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    modes = parser.add_subparsers(dest="mode", required=True)
    p = modes.add_parser("phone")
    p.add_argument("--port", type=int, default=7612)
    p.add_argument("commands", nargs="+")
    w = modes.add_parser("web")
    w.add_argument("--port", type=int, default=3030)
    w.add_argument("--password", required=True)
    w.add_argument("--frames", type=int, default=10)
    w.add_argument("--channel", type=int, default=1)
    s = modes.add_parser("status")
    s.add_argument("--port", type=int, default=3031)
    s.add_argument("--set")
    s.add_argument("--codes")
    args = parser.parse_args()
    return {"phone": phone, "web": web, "status": status}[args.mode](args) or 0


if __name__ == "__main__":
    sys.exit(main())
