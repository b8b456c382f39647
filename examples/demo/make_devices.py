#!/usr/bin/python3
"""Writes devices_node.dat for the demo: record 0 the local image, record 1 the
simulated device (plug-in "libsimdevice.so", resolved by panelsim against the
build's lib folder; a second argument names another plug-in). Holding registers (type 0, 16-bit) 0 ramp, 1 sine 0..1000;
coils (type 1) 0 toggles every 10 polls. Polled every 100 ms."""
import struct
import sys

RECORD = 4736
STATION, TYPECOUNT, TYPES, DESC = 2, 31, 64, 32
STDTYPE, BITS, LIBPATH = 6, 7, 4164
SIM_BUS, SIM_MODE, SIM_FLAGS, SIM_PERIOD, SIM_STATUS = 32, 33, 34, 36, 40


def record(library=b"", period_us=0):
    r = bytearray(RECORD)
    r[STATION] = 1
    r[TYPECOUNT] = 2
    for t, (std, bits) in enumerate(((3, 16), (11, 8))):
        r[TYPES + DESC * t + STDTYPE] = std
        r[TYPES + DESC * t + BITS] = bits
    r[SIM_BUS] = 0
    r[SIM_MODE] = 1
    r[SIM_FLAGS] = 0
    struct.pack_into("<I", r, SIM_PERIOD, period_us)
    struct.pack_into("<I", r, SIM_STATUS, 0)
    r[LIBPATH:LIBPATH + len(library)] = library
    return bytes(r)


out = sys.argv[1] if len(sys.argv) > 1 else "devices_node.dat"
library = sys.argv[2].encode() if len(sys.argv) > 2 else b"libsimdevice.so"
with open(out, "wb") as f:
    f.write(record())
    f.write(record(library, 100000))
