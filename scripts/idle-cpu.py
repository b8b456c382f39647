#!/usr/bin/python3
"""Idle cost of panelsim on a static page: CPU of the whole process and
wake-ups of its GUI thread over a steady 20 s window (after the start).

    scripts/idle-cpu.py [BUILD_DIR] [SECONDS]

Goal: at most 0.2 % of one core. Prints the figures beside the goal; exit 1
when the goal is missed. A measurement, not a test: run it on a quiet
machine.
"""
import os
import subprocess
import sys
import tempfile
import time

GOAL_PERCENT = 0.2
PAGE = """page title=idle size=800x480 background=202830
box x=20 y=20 w=300 h=200 color=304050
label x=30 y=30 text="Idle page" size=20 color=E0E0E0
widget indlight id=1 rect=40,80,60,60 addr=x10000
param draw value=9
widget hmiswitch id=2 rect=120,80,120,60 addr=x10001 font=16 color=FFFFFF
param opmode value=1
param caption value=0 text="ON|OFF"
widget slideswitch id=3 rect=40,160,260,40 addr=x30000
param lowlimit value=0
param uplimit value=100
"""
INDEX = """<?xml version="1.0"?>
<project><colorgroup><group20 cnum="2"><colr1 value="FF3A3F48"/><colr2 value="FF20E040"/></group20></colorgroup>
<mainpage num="1"><page001 path="p.page" rect="0,0,800,480"/></mainpage></project>
"""


def ticks(pid, tid=None):
    path = f"/proc/{pid}/task/{tid}/stat" if tid else f"/proc/{pid}/stat"
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def switches(pid):
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    hz = os.sysconf("SC_CLK_TCK")
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "resource.xml"), "w") as f:
            f.write(INDEX)
        with open(os.path.join(d, "p.page"), "w") as f:
            f.write(PAGE)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        env.pop("DISPLAY", None)
        p = subprocess.Popen([os.path.join(build, "bin/panelsim"), "--headless", "--modbus-port", "0",
                              "--run-for", str(int((seconds + 5) * 1000)), d],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        time.sleep(3)  # past the start
        t0, g0, s0, w0 = ticks(p.pid), ticks(p.pid, p.pid), switches(p.pid), time.monotonic()
        time.sleep(seconds)
        t1, g1, s1, w1 = ticks(p.pid), ticks(p.pid, p.pid), switches(p.pid), time.monotonic()
        p.wait()
    wall = w1 - w0
    process = 100.0 * (t1 - t0) / hz / wall
    gui = 100.0 * (g1 - g0) / hz / wall
    wakeups = (s1 - s0) / wall
    print(f"idle page over {wall:.1f} s: process {process:.3f} % of one core (goal <= {GOAL_PERCENT} %), "
          f"GUI thread {gui:.3f} %, {wakeups:.0f} GUI wake-ups/s")
    return 0 if process <= GOAL_PERCENT else 1


if __name__ == "__main__":
    sys.exit(main())
