#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<Name>/ from the byte layouts
of the unit-test fixtures (discovery answers, viewer reports, offline answers, record-query
packets) and the sample settings and language files. Multi-datagram targets take datagrams framed
as a flags byte and a big-endian 16-bit length (tests/fuzz/FuzzInput.h)."""
import os
import shutil
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")
CAMERA_ID = bytes.fromhex("11223344")
SERIAL = "VLM-0042-CAM"


def text(s, n):
    return s.encode()[:n].ljust(n, b"\0")


def frame(flags, datagram):
    return bytes([flags]) + struct.pack(">H", len(datagram)) + datagram


def online(code, body, camera_id=CAMERA_ID):
    """A camera's answer: magic, code, total length, its id as source, the broadcast destination."""
    return bytes([0x90, code, 0, 0]) + struct.pack(">HH", 16 + len(body), 0) + camera_id + b"\xff" * 4 + body


def discovery_body(name, serial, flags=0x01, children=0):
    body = text(name, 32) + text(serial, 20) + bytes([flags | (0x08 if children else 0)])
    body += bytes([0, 0, 0, 2, 0, 0, 0]) + bytes(16) + bytes(range(16))  # kept, verifier
    body += bytes([127, 0, 0, 20]) + bytes(4) + struct.pack(">HH", 80, 0)
    body += bytes.fromhex("01020304") + bytes(4) + bytes(2) + bytes(4)
    if children:
        body += struct.pack(">I", children)
        for c in range(1, children + 1):
            body += bytes([0x11, 0x22, 0x33, 0x44 + c]) + text(f"{name} CH{c}", 32) + text(f"{serial}-C{c}", 20)
            body += bytes(16) + bytes([c % 2, 0])
    return body


def words(*values):
    return b"".join(struct.pack(">I", v) for v in values)


def viewer_report(sub_command, *values):
    return bytes([2, 0, 0]) + words(sub_command, *values)


def preset_list(*presets):
    body = bytes([0x0F, 0, 0]) + words(0x01080000 | len(presets))
    for number, name in presets:
        body += words(number) + text(name, 8)
    return body


def offline(code, body):
    return bytes([0x80, code, 0, 0]) + struct.pack(">H", 16 + len(body)) + bytes(10) + body


def survey_entry(ssid, auth, encrypt):
    return b"\xb5" * 6 + bytes([70, len(ssid)]) + text(ssid, 32) + bytes([auth, encrypt, 2, 1, 6]) + bytes(3)


def wifi_answer(serial, web_auth, entries):
    b = text(serial, 20) + b"\x66" * 6 + bytes([1 if web_auth else 0, 0x29]) + words(0x32323232)
    b += bytes([1, 2, 3, 4]) + words(40, 44, 48, 52, 56)
    b += bytes([1, 0, 1, 7]) + text("HomeNet", 32) + bytes([2]) + b"\x37" * 115
    b += text("psk-secret", 64) + bytes([7, 4]) + bytes(7) + bytes([11]) + bytes(2)
    b += struct.pack(">HH", 0x0288, 0x0290)
    if web_auth:
        b += words(0xC0A80001) + text("ac-name", 20) + text("acct", 20) + text("pw", 10)
    b += words(36 + 4 + 48 * len(entries)) + bytes([85, 108, 0, 7]) + text("HomeNet", 32)
    b += bytes([len(entries)]) + bytes(3)
    for e in entries:
        b += e
    return b


def net_param(serial):
    b = text(serial, 20) + bytes([1, 0]) + words(9) + bytes([0, 1]) + bytes([127, 0, 0, 20]) + bytes([1]) + bytes(3)
    return b + words(0, 0x7F000014, 0xFF000000) + bytes(16) + bytes(64)


def ms_packet(code, body_hex):
    return bytes.fromhex("B0" + code + "0001 0001 0000 0102 0000 00000000" + body_hex)


def write(name, seeds):
    folder = os.path.join(CORPUS, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for label, data in seeds.items():
        with open(os.path.join(folder, label), "wb") as f:
            f.write(data)


def main():
    discovery = online(0x81, discovery_body("Porch", SERIAL))
    recorder = online(0x81, discovery_body("Recorder", "REC-0001", children=2), bytes.fromhex("11223355"))
    reports = [online(0x08, viewer_report(0x40, 0, 20 << 19, 0, 0)),
               online(0x08, preset_list((3, "Gate"), (7, ""))),
               online(0x08, viewer_report(0x80000001, 0, 0x85)),
               online(0x08, viewer_report(0x100, 0, 0x00000AAE, 0, 0, 0)),
               online(0x84, bytes([9, 8, 7]))]
    wifi = offline(0xa9, wifi_answer(SERIAL, True, [survey_entry("Cafe", 4, 3), survey_entry("Lab", 0, 0)]))
    offline_answers = [offline(0x81, net_param(SERIAL)), wifi,
                       offline(0xb1, text(SERIAL, 32) + bytes([2, 1, 0])),
                       offline(0xc2, text(SERIAL, 32) + words(1, 64, 0, 2)),
                       offline(0x85, text(SERIAL, 32) + bytes(6) + text("ds.example", 31) + bytes(31)),
                       offline(0xb7, text(SERIAL, 20) + words(160))]
    record = [ms_packet("22", "44332211 00000002 0135295F 01352960"),
              ms_packet("15", "44332211 0135295F 00 01 03 00 00 00 00 00 1F" + "00" * 14 + "81"),
              ms_packet("13", "00000002 44332211 6B0E0E00 7FE81780 01020304 00000001 00000002")]
    envelope_record = [online(0x59, words(1) + p) for p in record] + [online(0xD9, words(1))]

    write("PacketCipher", {"discovery": discovery, "report": reports[0], "header-only": online(0x01, b"")})
    write("EngCmd", {
        "discovery-plain": frame(0, discovery),
        "discovery-encrypted-multicast": frame(3, discovery),
        "recorder": frame(2, recorder),
        "reports": frame(0, discovery) + b"".join(frame(0, r) for r in reports),
        "record-envelopes": frame(0, discovery) + b"".join(frame(0, e) for e in envelope_record),
        "junk": frame(0, bytes([0x90, 0x81, 0, 0, 0])) + frame(0, b"\x5b" + discovery[1:]),
    })
    write("EngOffCmd", {f"answer-{i}": frame(0, a) for i, a in enumerate(offline_answers)}
          | {"all": b"".join(frame(0, a) for a in offline_answers)})
    write("MSCmd", {
        "reliable": b"".join(frame(0, words(i + 1) + p) for i, p in enumerate(record)),
        "ack-then-answer": frame(1, words(1)) + frame(2, record[0]),
        "resend": frame(0x80, b"") + frame(0x81, words(1)) + frame(0x80, words(2) + record[1]),
    })
    camera_online = [frame(0, discovery), frame(0, recorder)] + [frame(0, r) for r in reports]
    write("DeviceManager", {
        "discover-and-report": b"".join(camera_online),
        "offline": frame(0, discovery) + b"".join(frame(4, a) for a in offline_answers),
        "time-passes": frame(0, discovery) + frame(8, b"") * 30 + frame(0, discovery),
        "record": frame(0, discovery) + b"".join(frame(0, e) for e in envelope_record),
        "encrypted": frame(1, discovery) + frame(1, reports[0]),
    })
    with open(os.path.join(ROOT, "resources", "Velmora.ini"), "rb") as f:
        settings = f.read()
    with open(os.path.join(ROOT, "resources", "CameraType.ini"), "rb") as f:
        types = f.read()
    write("IniFile", {"Velmora.ini": settings, "CameraType.ini": types,
                      "crlf-bom": b"\xef\xbb\xbf[LOCAL]\r\nLOCALIP = 1\r\n;c\r\nbare\r\n[x\r\n"})
    with open(os.path.join(ROOT, "resources", "lang", "en.txt"), "rb") as f:
        english = f.read()
    write("LanguageParser", {"en.txt": english,
                             "short": "\ufeffIDS_OK\tOK\\nyes\r\nIDS_CANCEL  \n".encode("utf-16-le")})

    write("DownloadTask", download_task_seeds())


def download_frame(seq, time_step, units, audio=False):
    """A frame step of the download-task target: send sequence, record-time step, size in 256 bytes."""
    return bytes([0x04 if audio else 0x00]) + struct.pack(">Hb", seq, time_step) + bytes([units])


def download_task_seeds():
    in_order = b"".join(download_frame(n, 1 if n % 3 == 0 else 0, 2) for n in range(12)) + b"\x01"
    gap = b"".join(download_frame(n, 1, 1) for n in (0, 2, 3, 1, 5, 4))
    restart = (b"".join(download_frame(n, 1, 1) for n in range(6)) + b"\x02\x02"
               + b"".join(download_frame(n, 0 if n else -3, 1) for n in range(6)))
    return {"in-order": in_order, "gap": gap, "restart": restart}


if __name__ == "__main__":
    main()
