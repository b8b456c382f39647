#!/usr/bin/python3
"""A stand-in broker that records the first CONNECT packet it receives.

Usage: connect_probe.py <port file> <result file>
Listens on a free loopback port (written to <port file>), accepts one client,
writes "<protocol level> <connect flags>" to <result file>, answers with a
successful CONNACK and then swallows whatever the client sends until it
closes the connection (or 30 s pass).
"""
import os
import socket
import sys

port_file, result_file = sys.argv[1], sys.argv[2]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(1)
server.settimeout(30)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)

client, _ = server.accept()
client.settimeout(30)


def read(n):
    data = b""
    while len(data) < n:
        chunk = client.recv(n - len(data))
        if not chunk:
            sys.exit(1)
        data += chunk
    return data


read(1)  # CONNECT packet type
length, shift = 0, 0
while True:
    byte = read(1)[0]
    length |= (byte & 0x7F) << shift
    shift += 7
    if byte < 0x80:
        break
body = read(length)
name_len = (body[0] << 8) | body[1]
level, flags = body[2 + name_len], body[3 + name_len]
with open(result_file + ".tmp", "w") as f:
    f.write("%d %d\n" % (level, flags))
os.rename(result_file + ".tmp", result_file)
client.sendall(bytes([0x20, 3, 0, 0, 0]) if level == 5 else bytes([0x20, 2, 0, 0]))
try:
    while client.recv(4096):
        pass
except OSError:
    pass
