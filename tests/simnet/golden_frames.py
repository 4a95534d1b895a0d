#!/usr/bin/env python3
"""Works out the golden bytes used by the simnet tests, independently of any C++ code.

CRC-16/GSM: polynomial 0x1021, initial value 0, not reflected, final XOR 0xFFFF, stored high byte
first after the data; the end marker 0x7E follows. Stuffing escapes 0x7E and 0x7D (as 0x7D, b ^ 0x20)
in the bytes from offset 2 up to, not including, the end marker.

Run it to print every frame the tests spell out by hand.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
from golden_rules import close, crc16_gsm, stuff  # noqa: E402


def hexs(bs):
    return " ".join("%02X" % b for b in bs)


def show(name, body):
    f = close(body)
    s = stuff(f)
    print("%-34s %s" % (name, hexs(f)))
    if s != f:
        print("%-34s %s" % ("  stuffed", hexs(s)))


if __name__ == "__main__":
    print("check 123456789: %04X" % crc16_gsm(b"123456789"))
    print("notice 01 7E: %04X" % crc16_gsm([0x01, 0x7E]))
    show("poll node 5", [0x05, 0x08])
    show("poll interface", [0x01, 0x08])
    show("ack poll from interface", [0x01, 0x09, 0x08, 0x01])
    show("software query interface", [0x01, 0x22])
    show("interface software answer", [0x01, 0x09] + list(b"KVTIF 1.0") + [ord("1")])
    show("race", [0xFF, 0xFE])
    show("race answer uid 0x7E7D01", [0x01, 0x09, 0x7E, 0x7D, 0x01])
    show("race answer uid 0x000BB9", [0x01, 0x09, 0x00, 0x0B, 0xB9])
    show("set rid 0x000BB9 -> 2", [0xF0, 0x02, 0x00, 0x0B, 0xB9, 0x02])
    show("ack set rid 2", [0x01, 0x09, 0x02, 0x02])
    show("poll node 2", [0x02, 0x08])
    show("ack poll node 2", [0x01, 0x09, 0x08, 0x02])
    show("spl query node 2", [0x02, 0x0F])
    show("spl answer 40 0A 00 03", [0x01, 0x09, 0x40, 0x0A, 0x00, 0x03])
    show("software query node 2", [0x02, 0x22])
    show("software answer D412X", [0x01, 0x09] + list(b"D412X 20105 0104 0001 0003"))
    show("volume 7E 7D 00 broadcast", [0xFF, 0x1F, 0x7E, 0x7D, 0x00])
    show("nocando dsp node 2", [0x01, 0x11, 0x10, 0x02])
    show("read level node 2", [0x02, 0x10, 0x81, 0x00])
    show("level answer 7F FF FF", [0x01, 0x09, 0x7F, 0xFF, 0xFF])
    show("write level 40 00 00 node 2", [0x02, 0x10, 0x01, 0x00, 0x40, 0x00, 0x00])
    show("ack dsp node 2", [0x01, 0x09, 0x10, 0x02])
    show("read max delay node 2", [0x02, 0x10, 0xC2, 0x00])
    show("max delay 4800 answer", [0x01, 0x09, 0x00, 0x12, 0xC0])
    show("monitor notch 1 node 2", [0x02, 0x10, 0x07, 0x01] + list(range(0x11, 0x11 + 18)))
    show("save prefixed node 2", [0x02, 0x15, 0x17, 0x02])
    show("ack save node 2", [0x01, 0x09, 0x17, 0x02])
    show("sweep node 2", [0x02, 0x05, 0x05, 0x40, 0x00, 0x00])
    show("lfe query node 3", [0x03, 0x12])
    show("lfe answer 0D 48", [0x01, 0x09, 0x0D, 0x48])
    show("switches node 3 (sub)", [0x03, 0x17, 0x04])
    show("switch answer 04 00 00", [0x01, 0x09, 0x04, 0x00, 0x00])
    show("ack poll node 2", [0x01, 0x09, 0x08, 0x02])
    show("race answer uid 0x003003", [0x01, 0x09, 0x00, 0x30, 0x03])
    show("ack set rid 4", [0x01, 0x09, 0x02, 0x04])
    show("nocando hardware query node 2", [0x01, 0x11, 0x21, 0x02])
    show("nocando dsp interface", [0x01, 0x11, 0x10, 0x01])
    show("nocando level node 3", [0x01, 0x11, 0x1F, 0x03])
    for x in range(256):
        c = crc16_gsm([0x05, 0x2B, x])
        if (c >> 8) in (0x7D, 0x7E) or (c & 0xFF) in (0x7D, 0x7E):
            show("group node 5 code %d (CRC escaped)" % x, [0x05, 0x2B, x])
            break
