#!/usr/bin/env python3
"""Runs the benchmarks of Kelvara and prints each figure beside its baseline (called by scripts/bench).

Figures, each measured in the same run as its baseline:
  start-up to the first painted main window with a 999-room project  vs  a minimal Qt window (goal <= 2x)
  open / recalculate every room / save of the 999-room project        vs  reading the file's bytes (goal < 10x)
  project report of the 999 rooms to PDF                              vs  a one-page PDF
and the peak memory (maximum resident set) of a process doing each, beside that of its baseline.
"""

import argparse
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timezone

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def make_big_project_json(path, rooms=999, floors=10):
    """The largest project a designer can make: rooms 1..999 on ten floors, their inputs taken in
    turn from the rooms of the example office."""
    with open(os.path.join(ROOT, "examples", "office.json"), encoding="utf-8") as f:
        office = json.load(f)
    templates = [r for r in office["rooms"] if r.get("R_PARENT", 0) != 0]
    out_rooms = []
    inc = 0
    per_floor = (rooms + floors - 1) // floors
    for fl in range(floors):
        inc += 1
        floor_inc = inc
        out_rooms.append({"R_INC": floor_inc, "R_PARENT": 0, "R_NUMNAME": f"{fl + 1} этаж"})
        for n in range(fl * per_floor + 1, min(rooms, (fl + 1) * per_floor) + 1):
            inc += 1
            room = dict(templates[(n - 1) % len(templates)])
            room.update({"R_INC": inc, "R_PARENT": floor_inc, "R_NUM": n})
            out_rooms.append(room)
    office["rooms"] = out_rooms
    with open(path, "w", encoding="utf-8") as f:
        json.dump(office, f, ensure_ascii=False)


def run_child(cmd, env, timeout=300):
    """Runs a process to its end; returns (seconds of wall time, peak resident set in MiB, stdout)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = start + timeout
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.perf_counter() > deadline:
            proc.kill()
            os.wait4(proc.pid, 0)
            raise RuntimeError(f"{cmd[0]} did not end within {timeout} s")
        time.sleep(0.002)
    elapsed = time.perf_counter() - start
    out = proc.stdout.read().decode("utf-8", "replace")
    err = proc.stderr.read().decode("utf-8", "replace")
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError(f"{' '.join(cmd)} ended with {code}:\n{err}")
    return elapsed, usage.ru_maxrss / 1024.0, out


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    ram = "?"
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal"):
                ram = f"{int(line.split()[1]) / 1024 / 1024:.1f} GiB"
                break
    return {"nproc": os.cpu_count(), "cpu": model, "ram": ram, "os": platform.platform()}


def load_average():
    return "%.2f %.2f %.2f" % os.getloadavg()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--runs", type=int, default=7, help="start-up runs of each program")
    ap.add_argument("--repetitions", type=int, default=5, help="repetitions of each timed benchmark")
    ap.add_argument("--results", help="write the figures as Markdown into this file")
    args = ap.parse_args()
    bindir = os.path.join(args.build, "bin")

    tmp = tempfile.mkdtemp(prefix="kelvara-bench-")
    env = dict(os.environ)
    # nothing of the user's is read or written: settings and layout go to the scratch folder
    env.update({"HOME": tmp, "XDG_CONFIG_HOME": os.path.join(tmp, "config"),
                "XDG_DATA_HOME": os.path.join(tmp, "data"), "XDG_CACHE_HOME": os.path.join(tmp, "cache")})
    if not env.get("DISPLAY"):
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
    platform_name = env.get("QT_QPA_PLATFORM") or "xcb (" + env.get("DISPLAY", "") + ")"

    load_before = load_average()
    big_json = os.path.join(tmp, "big.json")
    big = os.path.join(tmp, "big.qtx2")
    make_big_project_json(big_json)
    run_child([os.path.join(bindir, "kelvara-cli"), "import", big_json, "-o", big], env)
    size_kib = os.path.getsize(big) / 1024.0

    rows = []   # (figure, value, baseline name, baseline value, unit, goal ratio, peak MiB, baseline peak MiB)

    # start-up: the two programs in turn, so that load on the machine hits both alike
    startup_env = dict(env, KELVARA_QUIT_AFTER_FIRST_PAINT="1")
    kel, base, kel_mem, base_mem = [], [], [], []
    run_child([os.path.join(bindir, "bench_minimal_window")], startup_env)   # warm the file cache
    run_child([os.path.join(bindir, "kelvara"), big], startup_env)
    for _ in range(args.runs):
        t, m, _ = run_child([os.path.join(bindir, "bench_minimal_window")], startup_env)
        base.append(t)
        base_mem.append(m)
        t, m, _ = run_child([os.path.join(bindir, "kelvara"), big], startup_env)
        kel.append(t)
        kel_mem.append(m)
    rows.append(("Start-up to the first painted main window, 999-room project", statistics.median(kel) * 1000,
                 "minimal Qt window", statistics.median(base) * 1000, "ms", 2.0, max(kel_mem), max(base_mem)))

    def bench(name):
        cmd = [os.path.join(bindir, "bench_project"), f"--benchmark_filter=^{name}$", "--benchmark_format=json",
               f"--benchmark_repetitions={args.repetitions}", "--benchmark_report_aggregates_only=true"]
        _, mem, out = run_child(cmd, dict(env, KELVARA_BENCH_PROJECT=big), timeout=900)
        data = json.loads(out)
        median = [b for b in data["benchmarks"] if b.get("aggregate_name") == "median"][0]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[median["time_unit"]]
        return median["real_time"] * scale, mem

    read_ms, read_mem = bench("BM_ReadFileBytes")
    for name, figure in (("BM_OpenProject", "Open the 999-room project"),
                         ("BM_RecalcEveryRoom", "Recalculate every room (999)"),
                         ("BM_SaveProject", "Save the 999-room project (durable: data on disk, then rename)")):
        ms, mem = bench(name)
        rows.append((figure, ms, f"read the file's {size_kib:.0f} KiB", read_ms, "ms", 10.0, mem, read_mem))
    pdf_base, pdf_base_mem = bench("BM_OnePagePdf")
    pdf_ms, pdf_mem = bench("BM_ProjectReportPdf")
    rows.append(("Project report of 999 rooms to PDF", pdf_ms, "one-page PDF", pdf_base, "ms", None,
                 pdf_mem, pdf_base_mem))
    load_after = load_average()

    header = ("| Figure | Time | Baseline | Baseline time | Ratio | Goal | Peak memory | Baseline peak |\n"
              "|---|---:|---|---:|---:|---|---:|---:|\n")
    lines = []
    for fig, v, bname, bv, unit, goal, mem, bmem in rows:
        ratio = v / bv if bv > 0 else float("inf")
        verdict = "" if goal is None else (f"≤ {goal:g}× " + ("met" if ratio <= goal else "MISSED"))
        lines.append(f"| {fig} | {v:.1f} {unit} | {bname} | {bv:.2f} {unit} | {ratio:.1f}× | {verdict} | "
                     f"{mem:.0f} MiB | {bmem:.0f} MiB |")
    table = header + "\n".join(lines) + "\n"
    m = machine()
    notes = (f"Machine: {m['nproc']} CPUs, {m['cpu']}, {m['ram']} RAM; {m['os']}.\n"
             f"Load average before / after: {load_before} / {load_after} (other builds share the CPUs).\n"
             f"Qt platform: {platform_name}. Times are medians: start-up of {args.runs} runs of each program "
             f"taken in turn, the rest of {args.repetitions} repetitions (Google Benchmark). Peak memory is the "
             f"maximum resident set of a process that does only that work (after opening the project, "
             f"where the work needs it).\n")
    print(table)
    print(notes)
    if args.results:
        stamp = datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
        with open(args.results, "w", encoding="utf-8") as f:
            f.write("# Benchmark results\n\n"
                    "One run of `scripts/bench` (" + stamp + "). Each figure stands beside a baseline measured "
                    "in the same run.\n\n" + table + "\n" + notes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
