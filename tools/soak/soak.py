#!/usr/bin/env python3
"""Soak: corvanel-cli run loops over a request file of every function against the demo device,
through a TCP proxy on loopback that, at random with a fixed seed, delays, splits, drops,
duplicates, corrupts and resets answers. It reports the requests done, the outcomes by code,
the values accepted that differ from what the device holds, crashes, and the resident memory
of corvanel-cli after the first 1 000 requests and at the end.

    tools/soak/soak.py --build build-asan [--requests 100000] [--limit-s 3600] [--seed 1]

Bounded: the run stops after --requests requests or --limit-s seconds, whichever comes first.
The soak fails when no request was run, when corvanel-cli run ended other than by its outcomes
(exit 0, or 1 for failed runs, which the faults make), when it crashed, or when it accepted a
wrong value.
Only header corruptions are injected: Modbus TCP carries no checksum, so a changed value byte
is a valid answer with other values, which no client can tell from the device's own
(--check-the-check injects such changes too, to show that the count of wrong values works).
"""

import argparse
import os
import random
import selectors
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

LOOPBACK = "127.0.0.1"

# Reads of addresses the demo device never changes (its registers 0 to 2 tick every second),
# and writes to other addresses, so every read has one right answer.
REQUESTS = [
    ("ReadCoilStatus", 10, 20, 0),
    ("ReadInputStatus", 10, 12, 0),
    ("ReadNHoldingRegister", 10, 8, 0),
    ("ReadNInputRegister", 10, 6, 0),
    ("WriteCoil", 600, 1, 1),
    ("Write1Register", 600, 1, 4321),
    ("WriteNCoil", 700, 10, 1),
    ("WriteNRegister", 700, 5, 7),
]
HEADER = ("ID:@,IP,PORT:%,SLAVE:%,FUNCTION,ADDRESS:%,LENGTH:%,VALUE:&,RESULT:%,RESULT_MSG:$255,"
          "DATA:$4000,NAME:$40,NAME_RESULT:$4000,LAST_CHANGE:$4000,SWAP:!,RESPONSE_TIME:$16")

# Fault kinds and their weights; "pass" is the rest.
FAULTS = [
    ("pass", 880),
    ("delay", 20),       # 40 ms, within the time-out
    ("late", 5),         # past the time-out
    ("split", 20),       # two writes 5 ms apart
    ("drop", 5),
    ("duplicate", 20),
    ("reset", 10),
    ("corrupt_tid", 8),
    ("corrupt_length_big", 8),
    ("corrupt_length_short", 8),
    ("corrupt_function", 8),
    ("corrupt_count_short", 8),
    ("corrupt_value", 0),  # only with --check-the-check
]
# Corruptions after which no value may be taken as read.
CORRUPTIONS = {name for name, _ in FAULTS if name.startswith("corrupt")}


def write_request_file(path, port):
    lines = [HEADER]
    for i, (function, address, length, value) in enumerate(REQUESTS):
        lines.append(f'2026-01-01 00:00:{i:02d},"{LOOPBACK}",{port},1,"{function}",'
                     f'{address},{length},{value},,,,"soak {i}","",,0,')
    with open(path, "w", newline="") as out:
        out.write("\r\n".join(lines) + "\r\n")


class Proxy:
    """Relays each client connection to its own connection to the device; answers pass one
    frame at a time through a fault chosen by the seeded generator."""

    def __init__(self, device_port, seed, timeout_ms, value_weight):
        self.device_port = device_port
        self.weights = [value_weight if name == "corrupt_value" else weight
                        for name, weight in FAULTS]
        self.random = random.Random(seed)
        self.timeout_s = timeout_ms / 1000.0
        self.counts = {name: 0 for name, _ in FAULTS}
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((LOOPBACK, 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.lock = threading.Lock()

    def start(self):
        self.thread.start()

    def choose(self):
        names = [name for name, _ in FAULTS]
        with self.lock:
            fault = self.random.choices(names, self.weights)[0]
            self.counts[fault] += 1
            return fault, self.random.random()

    def serve(self):
        self.listener.settimeout(0.2)
        while not self.stop.is_set():
            try:
                client, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self.relay, args=(client,), daemon=True).start()

    def relay(self, client):
        try:
            device = socket.create_connection((LOOPBACK, self.device_port), timeout=2)
        except OSError:
            client.close()
            return
        for s in (client, device):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            s.settimeout(5)
        try:
            self.relay_frames(client, device)
        except OSError:
            pass
        finally:
            device.close()
            client.close()

    def relay_frames(self, client, device):
        # A bounded number of requests per connection: corvanel-cli opens one per request.
        for _ in range(1000):
            request = read_frame(client)
            if request is None:
                return
            device.sendall(request)
            answer = read_frame(device)
            if answer is None:
                return
            if not self.deliver(client, answer):
                return

    def deliver(self, client, answer):
        fault, draw = self.choose()
        if fault == "drop":
            return True
        if fault == "reset":
            client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return False
        if fault == "delay":
            time.sleep(0.04)
        elif fault == "late":
            time.sleep(self.timeout_s + 0.1)
        elif fault == "split":
            cut = 1 + int(draw * (len(answer) - 1))
            client.sendall(answer[:cut])
            time.sleep(0.005)
            client.sendall(answer[cut:])
            return True
        elif fault == "duplicate":
            client.sendall(answer)
        elif fault in CORRUPTIONS:
            answer = corrupt(fault, answer, draw)
        client.sendall(answer)
        return True


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_frame(sock):
    header = read_exactly(sock, 6)
    if header is None:
        return None
    length = (header[4] << 8) | header[5]
    body = read_exactly(sock, length)
    return None if body is None else header + body


def corrupt(fault, answer, draw):
    frame = bytearray(answer)
    if fault == "corrupt_tid":
        frame[0] ^= 1 + int(draw * 254)
    elif fault == "corrupt_length_big":
        length = 255 + int(draw * (65535 - 255))
        frame[4], frame[5] = length >> 8, length & 0xFF
    elif fault == "corrupt_length_short":
        # The header announces less than the device sent, and only that much goes out.
        length = max(2, len(frame) - 6 - 1 - int(draw * 3))
        frame = frame[:6 + length]
        frame[4], frame[5] = length >> 8, length & 0xFF
    elif fault == "corrupt_function":
        frame[7] = (frame[7] % 0x7F) + 1 if frame[7] < 0x80 else 0x11
        if frame[7] == answer[7]:
            frame[7] = 0x11
    elif fault == "corrupt_value" and frame[7] in (1, 2, 3, 4) and len(frame) > 9:
        frame[9] ^= 0x01
    elif fault == "corrupt_count_short" and frame[7] in (1, 2, 3, 4) and frame[8] >= 2:
        frame[8] -= 2 if frame[7] in (3, 4) else 1
        drop = 2 if frame[7] in (3, 4) else 1
        frame = frame[:len(frame) - drop]
        length = len(frame) - 6
        frame[4], frame[5] = length >> 8, length & 0xFF
    return bytes(frame)


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def start_device(build):
    device = subprocess.Popen([os.path.join(build, "demo-device"), "--tcp", f"{LOOPBACK}:0"],
                              stdout=subprocess.PIPE, text=True)
    ready = device.stdout.readline().strip()
    if not ready.startswith("demo-device ready tcp "):
        device.terminate()
        sys.exit(f"demo device did not start: {ready!r}")
    return device, int(ready.rsplit(":", 1)[1])


def reference_answers(cli, path, timeout_ms):
    """The data of every read, straight from the device (no proxy in between)."""
    # Generous: a slow machine must not fail the reference.
    run = subprocess.run([cli, "run", path, "--interval", "0", "--request-timeout",
                          str(max(timeout_ms, 5000))], capture_output=True, text=True, timeout=120)
    data = {}
    for line in run.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) == 6 and fields[2] == "1":
            data[int(fields[0])] = fields[4]
    if len(data) != len(REQUESTS):
        sys.exit(f"reference run failed:\n{run.stdout}{run.stderr}")
    return data


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build-asan")
    parser.add_argument("--requests", type=int, default=100000)
    parser.add_argument("--limit-s", type=int, default=3600)
    parser.add_argument("--seed", type=int, default=1)
    # corvanel-cli takes time-outs from 500 to 60 000 ms.
    parser.add_argument("--timeout-ms", type=int, default=500)
    parser.add_argument("--check-the-check", action="store_true",
                        help="also flip a value bit in some read answers, which no client can "
                             "detect: the wrong values must then show in the report")
    args = parser.parse_args()

    cli = os.path.join(args.build, "corvanel-cli")
    device, device_port = start_device(args.build)
    proxy = Proxy(device_port, args.seed, args.timeout_ms, 30 if args.check_the_check else 0)
    proxy.start()
    workdir = tempfile.mkdtemp(prefix="corvanel-soak-")
    direct = os.path.join(workdir, "direct.Req")
    through = os.path.join(workdir, "soak.Req")
    write_request_file(direct, device_port)
    write_request_file(through, proxy.port)
    try:
        truth = reference_answers(cli, direct, args.timeout_ms)
        report = soak(cli, through, truth, args)
    finally:
        proxy.stop.set()
        device.terminate()
        device.wait(timeout=10)
    report["faults injected"] = {k: v for k, v in proxy.counts.items() if v}
    for key, value in report.items():
        print(f"{key}: {value}")
    failures = soak_failures(report)
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


def soak_failures(report):
    """Why the soak failed: a soak that ran nothing proves nothing."""
    failures = []
    if report["requests done"] == 0:
        failures.append("no request was run")
    if report["run error"]:
        failures.append(f"corvanel-cli run ended with exit status {report['exit status']}")
    if report["crashes"]:
        failures.append("corvanel-cli crashed")
    if report["wrong values accepted"]:
        failures.append("wrong values were accepted")
    return failures


def soak(cli, path, truth, args):
    passes = (args.requests + len(REQUESTS) - 1) // len(REQUESTS)
    env = dict(os.environ)
    # A small quarantine, so that the resident size shows live memory, not freed blocks.
    env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=1:quarantine_size_mb=1"
    started = time.monotonic()
    run = subprocess.Popen([cli, "run", path, "--loop", str(passes), "--interval", "0",
                            "--request-timeout", str(args.timeout_ms), "--connect-timeout",
                            str(args.timeout_ms)], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, env=env)
    stderr_lines = []
    stderr_reader = threading.Thread(target=lambda: stderr_lines.extend(run.stderr), daemon=True)
    stderr_reader.start()
    outcomes, wrong, done = {}, [], 0
    rss_first = rss_last = None
    stopped_early = False
    for line in run.stdout:
        fields = line.rstrip("\n").split("\t")
        if len(fields) != 6:
            continue
        done += 1
        index, outcome, data = int(fields[0]), fields[2], fields[4]
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
        if outcome == "1" and index in truth and data != truth[index]:
            wrong.append((done, index, data))
        if done == 1000:
            rss_first = resident_kb(run.pid)
        if done % 1000 == 0:
            rss_last = resident_kb(run.pid) or rss_last
        if done >= args.requests:
            break
        if time.monotonic() - started > args.limit_s:
            stopped_early = True
            rss_last = resident_kb(run.pid) or rss_last
            run.send_signal(signal.SIGTERM)
            break
    if not stopped_early:
        rss_last = resident_kb(run.pid) or rss_last
    status = run.wait(timeout=60)
    stderr_reader.join(timeout=10)
    crashed = (status < 0 and not stopped_early) or any(
        "Sanitizer" in line or "runtime error" in line for line in stderr_lines)
    # 1 is a run that failed, which the faults make; SIGTERM is the soak's own stop.
    ended_normally = status in (0, 1) or (stopped_early and status == -signal.SIGTERM)
    growth = None if not rss_first or not rss_last else round(100.0 * (rss_last - rss_first)
                                                             / rss_first, 1)
    return {
        "requests done": done,
        "seconds": round(time.monotonic() - started, 1),
        "outcomes by code": dict(sorted(outcomes.items())),
        "wrong values accepted": len(wrong),
        "first wrong values": wrong[:5],
        "crashes": 1 if crashed else 0,
        "exit status": status,
        "run error": "" if ended_normally or crashed else "".join(stderr_lines[-20:]),
        "resident KiB at 1000": rss_first,
        f"resident KiB at {done}": rss_last,
        "resident growth %": growth,
    }


if __name__ == "__main__":
    sys.exit(main())
