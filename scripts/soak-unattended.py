#!/usr/bin/env python3
"""Unattended collection soak: the real program under Xvfb against kvr1-sim
with everyday traffic, line faults of every kind at a rate and a few unplugs,
nobody clicking. At the end: a screenshot, and the logger's delivered events
counted against the day files.

  scripts/soak-unattended.py --bin build/bin --minutes 20 --display :82 --out /tmp/soak

The delivered events are compared with the day files field by field (time,
controller, door, kind, event and action as the program's decoder makes them
of the logger's bytes) by the soak program (`soak --compare`, a test build's
bin folder: --decoder); `--compare-only OUT` does that again for a finished
run. The stray-byte fault has its own rate (--late-rate), and the simulator's
count of blocks handed out with a stray byte and of 'F' frames that came again
before such a block's 'G' is reported.

With --handover-every SECONDS the unattended collector (kvr-collector, from
--bin) collects on the same data folder, and the window comes and goes: it is
started, and after SECONDS closed, by turns with its own Alt+F4 and by
SIGKILL (a window that dies), so the line changes hands every SECONDS
seconds. The figures then count the handovers.

Figures go to OUT/summary.txt (and standard output); OUT/screenshot.png is
the screen at the end. Every stretch of the run without a new event in the
day files is set against the faults the simulator made in it (its record,
OUT/record.txt, says when each struck): a stretch longer than the everyday
check interval with no fault or unplug in it is a pause of the program's own. The program runs from a copy in OUT/app (its folder
is its data folder), the simulator's link and control socket sit in OUT.
"""
import argparse
import glob
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

FAULTS = ["noreply", "wrongreply", "noack", "short", "badsum", "late", "slow", "garbage", "lag"]


def control(path, line, timeout=30.0):
    """One control command to the simulator; its answer lines without 'ok'."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.connect(path)
    s.sendall((line + "\n").encode())
    data = b""
    while True:
        chunk = s.recv(1 << 20)
        if not chunk:
            break
        data += chunk
        lines = data.decode(errors="replace").split("\n")
        if any(l == "ok" or l.startswith("error: ") for l in lines):
            break
    s.close()
    out = []
    for l in data.decode(errors="replace").split("\n"):
        if l == "ok" or l.startswith("error: "):
            break
        out.append(l)
    return out


def read_records(path):
    """(time, controller, door, kind, texts) of every whole record of a day file."""
    records = []
    with open(path, "rb") as f:
        data = f.read()
    at = 0
    while at + 7 <= len(data):
        t, c, d, k = struct.unpack_from("<IBBB", data, at)
        p = at + 7
        texts = []
        ok = True
        for _ in range(3):
            if p >= len(data):
                ok = False
                break
            n = data[p]
            if p + 1 + n > len(data):
                ok = False
                break
            texts.append(data[p + 1:p + 1 + n].decode("cp1252", errors="replace"))
            p += 1 + n
        if not ok:
            break
        records.append((t, c, d, k, tuple(texts)))
        at = p
    return records


def filed(app):
    """Logger events (day files) and software events (month files)."""
    events, software = [], []
    for name in sorted(glob.glob(os.path.join(app, "logs", "EL??????.KVR"))):
        (software if name.endswith("00.KVR") else events).extend(read_records(name))
    return events, software


def faults_struck(record):
    """(seconds since 1970, fault, command code) of every fault the simulator made."""
    struck = []
    with open(record, "rb") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4 and parts[0] == b"!":
                struck.append((int(parts[1]) / 1000.0, parts[2].decode(), int(parts[3])))
    return struck


def pauses(stamps, struck, unplugs, unplug_s, check_s):
    """Each stretch without a new filed event, against the faults in it.

    A stretch is explained when a fault struck or an unplug began between one
    check interval before it and its end (the fault may have spoilt the check
    that would have ended it). Unexplained stretches longer than an everyday
    check cycle (the interval, a fetch and a sampling second) are the
    program's own pauses."""
    def name(f):
        return "%s@%s" % (f[1], chr(f[2]) if chr(f[2]).isalpha() and f[2] < 128 else f[2])

    stretches = []
    for (t0, n0), (t1, n1) in zip(stamps, stamps[1:]):
        if stretches and stretches[-1][2] == n0 and n1 == n0:
            stretches[-1][1] = t1
        elif n1 == n0:
            stretches.append([t0, t1, n0])
    everyday = check_s + 2.0
    long_ones = [(a, b) for a, b, _ in stretches if b - a > everyday]
    unexplained = []
    by_cause = {}
    for a, b in long_ones:
        inside = [f for f in struck if a - check_s - 1 <= f[0] <= b]
        cuts = [u for u in unplugs if a - check_s - 1 <= u <= b]
        if not inside and not cuts:
            unexplained.append(b - a)
        for f in inside:
            key = name(f)
            by_cause[key] = by_cause.get(key, 0) + 1
        if cuts:
            by_cause["unplug"] = by_cause.get("unplug", 0) + len(cuts)
    start = stamps[0][0] if stamps else 0.0
    table = []
    for a, b in sorted(long_ones, key=lambda ab: ab[0] - ab[1])[:12]:
        inside = [f for f in struck if a - check_s - 1 <= f[0] <= b]
        failing = [f for f in inside if f[1] not in ("slow", "garbage")]
        table.append("  at %5.0f s, %4.1f s: %d faults, %d of them failing a transaction (%s)%s" % (
            a - start, b - a, len(inside), len(failing), ", ".join(sorted(set(name(f) for f in inside))),
            ", an unplug" if any(a - check_s - 1 <= u <= b for u in unplugs) else ""))
    lines = [
        "faults struck: %d (%s)" % (len(struck), ", ".join(
            "%s %d" % (k, sum(1 for f in struck if f[1] == k)) for k in FAULTS + ["unplug", "reboot"]
            if any(f[1] == k for f in struck))),
        "stretches without a new event longer than %.0f s: %d, the longest %.1f s; "
        "with no fault or unplug in or just before them: %d%s" % (
            everyday, len(long_ones), max((b - a for a, b in long_ones), default=0.0), len(unexplained),
            (" (%s s)" % ", ".join("%.1f" % u for u in unexplained)) if unexplained else ""),
        "faults in or just before those stretches: " + ", ".join(
            "%s %d" % (k, v) for k, v in sorted(by_cause.items(), key=lambda kv: -kv[1])),
        "the longest stretches and the faults in or just before them:",
    ] + table
    return lines


def compare(decoder, app, delivered_path):
    """The soak program's field-by-field comparison: its lines, and whether
    nothing was missing or filed differently (None when it could not run)."""
    if not decoder or not os.path.exists(decoder):
        return ["field-by-field comparison: no soak program at %s (--decoder)" % decoder], None
    done = subprocess.run([decoder, "--compare", app, "--delivered", delivered_path], capture_output=True,
                          text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    lines = [l for l in (done.stdout + done.stderr).splitlines() if l.strip()]
    return lines, done.returncode == 0


def stray_figures(status_lines):
    """The simulator's count of blocks handed out, with a stray byte, and
    handed out again before the 'G' of one with a stray byte."""
    for l in status_lines:
        if l.startswith("event blocks handed out"):
            return l
    return "event blocks: (the simulator did not say)"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="folder with kvr and kvr1-sim")
    ap.add_argument("--out", required=True)
    ap.add_argument("--minutes", type=float, default=20)
    ap.add_argument("--rate", type=int, default=600)
    ap.add_argument("--fault-rate", default="3%")
    ap.add_argument("--late-rate", default=None, help="rate of the stray-byte fault (default: --fault-rate)")
    ap.add_argument("--lag", default=None, metavar="MS|MIN-MAX",
                    help="how late the late-answer fault's answers come: MS, or spread evenly over MIN-MAX "
                         "such as 500-3000 (default: the simulator's)")
    ap.add_argument("--decoder", default=None,
                    help="the soak program of a test build, for the comparison (default: BIN/soak)")
    ap.add_argument("--compare-only", action="store_true",
                    help="only compare OUT/delivered.txt with the day files of a finished run in OUT")
    ap.add_argument("--unplugs", type=int, default=5)
    ap.add_argument("--unplug-ms", type=int, default=3000)
    ap.add_argument("--display", default=":82")
    ap.add_argument("--seed", default="11")
    ap.add_argument("--handover-every", type=float, default=0,
                    help="run kvr-collector too and hand the line between it and the window every N s")
    ap.add_argument("--check-seconds", type=float, default=5,
                    help="the program's automatic check interval (AutoCheckTime)")
    a = ap.parse_args()
    late_rate = a.late_rate or a.fault_rate
    decoder = a.decoder or os.path.join(a.bin, "soak")

    out = os.path.abspath(a.out)
    if a.compare_only:
        lines, _ = compare(decoder, os.path.join(out, "app"), os.path.join(out, "delivered.txt"))
        print("\n".join(lines))
        return 0
    shutil.rmtree(out, ignore_errors=True)
    app = os.path.join(out, "app")
    os.makedirs(os.path.join(app, "tmp"))
    shutil.copy2(os.path.join(a.bin, "kvr"), app)
    handover = a.handover_every > 0
    link = os.path.join(out, "kvr1")
    ctl = os.path.join(out, "ctl")
    with open(os.path.join(app, "KVR.INI"), "w", newline="") as ini:
        ini.write("[Main]\r\nComPort=100\r\nAutoCheckTime=%d\r\n[Ports]\r\nExtra=%s\r\n" %
                  (int(a.check_seconds), link))

    env = dict(os.environ)
    env["DISPLAY"] = a.display
    env["TMPDIR"] = os.path.join(app, "tmp")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    procs = []

    def stop_all():
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()

    try:
        xvfb = subprocess.Popen(["Xvfb", a.display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        time.sleep(1)
        record = os.path.join(out, "record.txt")
        sim_args = [os.path.join(a.bin, "kvr1-sim"), "--link", link, "--control", ctl, "--rate", str(a.rate),
                    "--seed", a.seed, "--no-stdin", "--record", record]
        for f in FAULTS:
            kind = "lag=%s" % a.lag if f == "lag" and a.lag else f
            sim_args += ["--fault", "%s:%s" % (kind, late_rate if f == "late" else a.fault_rate)]
        sim_log = open(os.path.join(out, "kvr1-sim.log"), "w")
        sim = subprocess.Popen(sim_args, stdout=sim_log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        procs.append(sim)
        for _ in range(100):
            if os.path.exists(ctl) and os.path.exists(link):
                break
            time.sleep(0.1)
        kvr_log = open(os.path.join(out, "kvr.log"), "w")

        def start_window():
            w = subprocess.Popen(["nice", "-n", "19", os.path.join(app, "kvr")], cwd=app, env=env,
                                 stdout=kvr_log, stderr=subprocess.STDOUT)
            procs.append(w)
            return w

        collector = None
        if handover:
            collector_log = open(os.path.join(out, "collector.log"), "w")
            collector = subprocess.Popen(["nice", "-n", "19", os.path.join(a.bin, "kvr-collector"),
                                          "--data-folder", app], env=env, stdout=collector_log,
                                         stderr=subprocess.STDOUT)
            procs.append(collector)
        kvr = start_window()
        # The first start without a data file says so once, modally (the
        # operator's box at start-up, not collection's): answer it.
        for _ in range(120):
            found = subprocess.run(["xdotool", "search", "--name", "File Read Error"], env=env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                time.sleep(0.5)
                subprocess.run(["xdotool", "key", "--window", found[0], "Return"], env=env, check=False)
                time.sleep(1)
                if not subprocess.run(["xdotool", "search", "--name", "File Read Error"], env=env,
                                      capture_output=True, text=True).stdout.split():
                    break
            time.sleep(0.5)

        start = time.time()
        end = start + a.minutes * 60
        unplug_at = [start + (i + 1) * a.minutes * 60 / (a.unplugs + 1) for i in range(a.unplugs)]
        last_count, last_change, longest, longest_at = 0, time.time(), 0.0, 0.0
        stamps = []
        samples = []
        unplugs_done = []
        unplug_times = []
        next_handover = start + a.handover_every
        handovers = {"closed": 0, "killed": 0, "started": 1}
        while time.time() < end:
            if handover and time.time() >= next_handover:
                next_handover += a.handover_every
                if kvr is not None and kvr.poll() is None:
                    if (handovers["closed"] + handovers["killed"]) % 2 == 0:
                        found = subprocess.run(["xdotool", "search", "--name", "Calvex Event Logger"], env=env,
                                               capture_output=True, text=True).stdout.split()
                        # The window's own Alt+F4, typed into it: focused first (there is
                        # no window manager), so the key is real input and not a sent event.
                        for w in found:
                            subprocess.run(["xdotool", "windowfocus", "--sync", w, "key", "alt+F4"], env=env,
                                           check=False)
                        try:
                            kvr.wait(20)
                            handovers["closed"] += 1
                        except subprocess.TimeoutExpired:
                            kvr.kill()
                            kvr.wait()
                            handovers["killed"] += 1
                    else:
                        kvr.kill()
                        kvr.wait()
                        handovers["killed"] += 1
                    kvr = None
                else:
                    kvr = start_window()
                    handovers["started"] += 1
            if collector is not None and collector.poll() is not None:
                print("the collector ended by itself with", collector.returncode)
                break
            if not handover and kvr.poll() is not None:
                print("the program ended by itself with", kvr.returncode)
                break
            now = time.time()
            if unplug_at and now >= unplug_at[0]:
                unplug_at.pop(0)
                control(ctl, "unplug %d" % a.unplug_ms)
                unplugs_done.append(now - start)
                unplug_times.append(now)
            events, _ = filed(app)
            if len(events) != last_count:
                gap = now - last_change
                if gap > longest:
                    longest, longest_at = gap, now - start
                last_count, last_change = len(events), now
            samples.append((now - start, len(events)))
            stamps.append((now, len(events)))
            time.sleep(1)

        # Faults off, a last quiet minute to collect what waits, then look.
        if handover and kvr is not None and kvr.poll() is None:
            kvr.kill()
            kvr.wait()
            handovers["killed"] += 1
        control(ctl, "rate 0")
        control(ctl, "fault off")
        deadline = time.time() + 90
        waiting = None
        while time.time() < deadline:
            for l in control(ctl, "status"):
                if l.startswith("buffer"):
                    waiting = l
            time.sleep(3)
            events, _ = filed(app)
            if len(events) == last_count and time.time() - last_change > 15:
                break
            if len(events) != last_count:
                last_count, last_change = len(events), time.time()
        subprocess.run(["import", "-window", "root", os.path.join(out, "screenshot.png")], env=env, check=False)

        stored = control(ctl, "events 1000000", timeout=120)
        delivered, undelivered = [], 0
        reached = False
        for l in stored:
            parts = l.split()
            if len(l) < 3 or not l[:1] in (" ", ">"):
                continue
            try:
                int(l[1:].split()[0])
            except (ValueError, IndexError):
                continue
            if l[0] == ">":
                reached = True
            raw = bytes.fromhex("".join(l[1:].split()[1:11]))
            if len(raw) != 10:
                continue
            if reached:
                undelivered += 1
            else:
                delivered.append(raw)
        status = control(ctl, "status")
        events, software = filed(app)
        delivered_path = os.path.join(out, "delivered.txt")
        with open(delivered_path, "w") as f:
            f.write("".join(raw.hex() + "\n" for raw in delivered))
        # Matching on time, controller and door alone takes an event filed
        # at the wrong door for a missing one and misses a wrong event text:
        # the soak program compares every field as decoded from the bytes.
        compared, clean = compare(decoder, app, delivered_path)
        offline = [e for e in software if e[4][1] in ("Offline", "Online")]
        pending = os.path.join(app, "logs", "PENDING.KVR")
        lines = [
            "minutes: %.1f, rate %d/min, seed %s, faults %s each of %s, late %s, lag %s ms, unplugs at %s s" %
            (a.minutes, a.rate, a.seed, a.fault_rate, ",".join(f for f in FAULTS if f != "late"), late_rate,
             a.lag or "default", ",".join("%.0f" % u for u in unplugs_done)),
            "logger: %d events delivered (acknowledged), %d still waiting at the end" % (len(delivered),
                                                                                        undelivered),
            stray_figures(status),
            "day files: %d logger events" % len(events),
        ] + compared + [
            "delivered events all filed as the logger holds them: %s" % {True: "yes", False: "NO",
                                                                       None: "not compared"}[clean],
            "pending file at the end: %d bytes" % (os.path.getsize(pending) if os.path.exists(pending) else 0),
            "longest stretch without a new event in the day files: %.1f s (at %.0f s)" % (longest, longest_at),
            "software events: %d Offline/Online" % len(offline),
            "program still running: %s" % (collector.poll() is None if handover else kvr.poll() is None),
        ]
        if handover:
            lines.append("handovers: window started %d times, closed %d, killed %d; collector took the line back %d "
                         "times" % (handovers["started"], handovers["closed"], handovers["killed"],
                                    open(os.path.join(out, "collector.log")).read().count("Took the data folder back")))
        lines += pauses(stamps, faults_struck(record), unplug_times, a.unplug_ms / 1000.0, a.check_seconds)
        with open(os.path.join(out, "summary.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
            for t, n in samples:
                f.write("sample %.0f %d\n" % (t, n))
        print("\n".join(lines))
    finally:
        stop_all()


if __name__ == "__main__":
    sys.exit(main())
