"""Positions of Debian's python3-sgp4 for the benchmark that compares the propagators.

Reads element sets as "line1<TAB>line2" lines on standard input and prints, for each set
and each step from 0 to DAYS days of STEP minutes, "catalog minutes x y z vx vy vz" (km,
km/s, TEME), or "catalog minutes error CODE" where the model fails. Same model as ours:
WGS-72 constants, the improved operation mode.
"""
import sys

from sgp4.api import WGS72, Satrec


def main():
    days = float(sys.argv[1])
    step = float(sys.argv[2])
    steps = int(round(days * 1440 / step))
    out = []
    for line in sys.stdin:
        if "\t" not in line:
            continue
        line1, line2 = line.rstrip("\n").split("\t")
        satellite = Satrec.twoline2rv(line1, line2, WGS72)
        catalog = line1[2:7].strip()
        for i in range(steps + 1):
            minutes = i * step
            error, r, v = satellite.sgp4_tsince(minutes)
            if error:
                out.append("%s %r error %d" % (catalog, minutes, error))
            else:
                out.append("%s %r %r %r %r %r %r %r" % ((catalog, minutes) + tuple(r) + tuple(v)))
    sys.stdout.write("\n".join(out) + "\n")


main()
