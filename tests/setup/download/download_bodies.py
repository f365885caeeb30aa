#!/usr/bin/env python3
"""What the loopback download servers send besides plain files.

with_appended_data() appends data after a program's sections: nothing in the headers names it,
so a copy cut inside it still looks whole (the tests sign such a program with osslsigncode, which
puts the certificate table after it). changed_in_section() flips a byte inside a section, as a
program changed after signing. send_chunked() and send_until_close() send a body without a
length, whole or cut; drop() ends a connection early.

As a script: download_bodies.py appended|changed PROGRAM OUT writes with_appended_data(PROGRAM)
or changed_in_section(PROGRAM) to OUT.
"""
import socket
import struct
import sys

CHUNK = 16384


def _security_entry(program):
    pe = struct.unpack_from("<I", program, 0x3C)[0]
    if program[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE program")
    optional = pe + 24
    magic = struct.unpack_from("<H", program, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    return directories + 4 * 8  # entry 4: the certificate table, as file offset and size


APPENDED = 512 * 1024


def with_appended_data(program, appended=APPENDED):
    return bytes(program) + bytes((i * 7 + 3) % 251 for i in range(appended))


def changed_in_section(program):
    """The program with one byte flipped in the middle of its first section's raw data: its
    headers still hold, a signature over it no longer does."""
    pe = struct.unpack_from("<I", program, 0x3C)[0]
    sections = pe + 24 + struct.unpack_from("<H", program, pe + 20)[0]
    raw_size, raw_at = struct.unpack_from("<II", program, sections + 16)
    if raw_size == 0:
        raise ValueError("first section has no raw data")
    body = bytearray(program)
    body[raw_at + raw_size // 2] ^= 0x5A
    return bytes(body)


def certificate_table_at(program):
    """File offset of the program's certificate table, or its length when it has none."""
    at, size = struct.unpack_from("<II", program, _security_entry(program))
    return at if size else len(program)


def drop(handler):
    """Ends the handler's connection at once, as a host that goes away ends it."""
    handler.close_connection = True
    try:
        handler.connection.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass


def _head(wfile, extra):
    wfile.write(("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                 "Cache-Control: no-store\r\nConnection: close\r\n" + extra + "\r\n").encode())


def send_chunked(wfile, body, last_chunk=True):
    """Chunked transfer of body; without last_chunk it ends where the caller closes."""
    _head(wfile, "Transfer-Encoding: chunked\r\n")
    for at in range(0, len(body), CHUNK):
        part = body[at:at + CHUNK]
        wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
        wfile.flush()
    if last_chunk:
        wfile.write(b"0\r\n\r\n")
    wfile.flush()


def send_until_close(wfile, body):
    """Neither length nor chunking: the body ends where the caller closes the connection."""
    _head(wfile, "")
    for at in range(0, len(body), CHUNK):
        wfile.write(body[at:at + CHUNK])
        wfile.flush()


if __name__ == "__main__":
    make = {"appended": with_appended_data, "changed": changed_in_section}[sys.argv[1]]
    with open(sys.argv[2], "rb") as f:
        program = f.read()
    with open(sys.argv[3], "wb") as f:
        f.write(make(program))
