#!/usr/bin/env python3
"""Runs the benchmarks of Kelvara and prints each figure beside its baseline (called by scripts/bench).

Figures, each measured in the same run as its baseline:
  start-up to the first painted main window with a 999-room project  vs  a minimal Qt window
                                                      (goals: CPU time <= 2x, peak memory <= 1.5x)
  open / recalculate every room / save of the 999-room project        vs  reading the file's bytes (goal < 10x)
  project report of the 999 rooms to PDF                              vs  a one-page PDF
and the peak memory (maximum resident set) of a process doing each, beside that of its baseline.
Then the answers of the main window to the user with the 999-room project, each beside its goal:
  selecting each room in turn through the tree, to the repainted editor, charts and peak line
                                                                      p50, p95 (goal p95 <= 16 ms)
  a window width typed and the box left, to the repainted results     p95 (goal <= 16 ms)
  a change of city with the progress window                           total (goal <= 1 s)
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
    """Runs a process to its end; returns (seconds of wall time, seconds of CPU time, peak resident set
    in MiB, stdout)."""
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
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, out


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
    ap.add_argument("--edits", type=int, default=200, help="timed edits of a window width")
    ap.add_argument("--cities", type=int, default=3, help="timed changes of city")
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

    # (figure, wall ms, cpu ms, baseline name, baseline wall ms, baseline cpu ms, goal ratio, peak MiB,
    #  baseline peak MiB)
    rows = []

    # start-up: the two programs in turn, so that load on the machine hits both alike
    startup_env = dict(env, KELVARA_QUIT_AFTER_FIRST_PAINT="1")
    runs = {"kelvara": [], "base": []}
    run_child([os.path.join(bindir, "bench_minimal_window")], startup_env)   # warm the file cache
    run_child([os.path.join(bindir, "kelvara"), big], startup_env)
    def first_paint(cmd):
        """Wall and CPU time from the launch of the program to the end of its first paint (the
        program prints both stamps), and the peak memory of its whole run."""
        launched = time.time_ns()
        _, _, mem, out = run_child(cmd, startup_env)
        stamp = [line.split() for line in out.splitlines() if line.startswith("first-paint ")]
        if not stamp:
            raise RuntimeError(f"{cmd[0]} printed no first-paint stamp")
        return (int(stamp[0][1]) - launched) / 1e9, int(stamp[0][2]) / 1e9, mem

    for _ in range(args.runs):
        runs["base"].append(first_paint([os.path.join(bindir, "bench_minimal_window")]))
        runs["kelvara"].append(first_paint([os.path.join(bindir, "kelvara"), big]))

    def med(samples, k):
        return statistics.median(x[k] for x in samples) * 1000

    rows.append(("Start-up to the first painted main window, 999-room project",
                 med(runs["kelvara"], 0), med(runs["kelvara"], 1), "minimal Qt window",
                 med(runs["base"], 0), med(runs["base"], 1), {"cpu": 2.0, "memory": 1.5},
                 max(x[2] for x in runs["kelvara"]), max(x[2] for x in runs["base"])))

    def bench(name):
        cmd = [os.path.join(bindir, "bench_project"), f"--benchmark_filter=^{name}$", "--benchmark_format=json",
               f"--benchmark_repetitions={args.repetitions}", "--benchmark_report_aggregates_only=true"]
        _, _, mem, out = run_child(cmd, dict(env, KELVARA_BENCH_PROJECT=big), timeout=900)
        data = json.loads(out)
        median = [b for b in data["benchmarks"] if b.get("aggregate_name") == "median"][0]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[median["time_unit"]]
        return median["real_time"] * scale, median["cpu_time"] * scale, mem

    read = bench("BM_ReadFileBytes")
    for name, figure in (("BM_OpenProject", "Open the 999-room project"),
                         ("BM_RecalcEveryRoom", "Recalculate every room (999)"),
                         ("BM_SaveProject", "Save the 999-room project (durable: data on disk, then rename)")):
        wall, cpu, mem = bench(name)
        rows.append((figure, wall, cpu, f"read the file's {size_kib:.0f} KiB", read[0], read[1], 10.0, mem, read[2]))
    pdf_base = bench("BM_OnePagePdf")
    wall, cpu, mem = bench("BM_ProjectReportPdf")
    rows.append(("Project report of 999 rooms to PDF", wall, cpu, "one-page PDF", pdf_base[0], pdf_base[1], None,
                 mem, pdf_base[2]))
    model_read = bench("BM_ReadModelBytes")
    wall, cpu, mem = bench("BM_ImportGbXml")
    rows.append(("Import of a 4 MB gbXML model (700 rooms, 14 storeys; read, map, recalculate)", wall, cpu,
                 "read the model's bytes", model_read[0], model_read[1], ("< 1 s", 1000.0), mem, model_read[2]))
    ifc_bytes = bench("BM_ReadIfcBytes")
    wall, cpu, mem = bench("BM_ReadIfc")
    rows.append(("Read and map a 20 MB IFC4 model (700 rooms, 2nd-level boundaries)", wall, cpu,
                 "read the model's bytes", ifc_bytes[0], ifc_bytes[1], ("< 1 s", 1000.0), mem, ifc_bytes[2]))
    wall, cpu, mem = bench("BM_ImportIfc")
    rows.append(("Import of a 20 MB IFC4 model (700 rooms; read, map, recalculate)", wall, cpu,
                 "read the model's bytes", ifc_bytes[0], ifc_bytes[1], None, mem, ifc_bytes[2]))

    # the answers of the main window: one process drives the real window through every selection,
    # the edits and the changes of city
    _, resp_cpu, resp_mem, out = run_child(
        [os.path.join(bindir, "bench_responsiveness"), "--edits", str(args.edits), "--cities", str(args.cities)],
        dict(env, KELVARA_BENCH_PROJECT=big), timeout=900)
    resp = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2:
            resp[parts[0]] = float(parts[1])
    load_after = load_average()

    def ms(v):
        return f"{v:.1f}" if v >= 10 else f"{v:.2f}"

    header = ("| Figure | Wall ms | CPU ms | Baseline | Wall ms | CPU ms | Ratio wall | Ratio CPU | Goal | "
              "Peak memory | Baseline peak |\n"
              "|---|---:|---:|---|---:|---:|---:|---:|---|---:|---:|\n")
    lines = []
    for fig, wall, cpu, bname, bwall, bcpu, goal, mem, bmem in rows:
        rw = wall / bwall if bwall > 0 else float("inf")
        rc = cpu / bcpu if bcpu > 0 else float("inf")
        if isinstance(goal, dict):    # goals on the CPU time and the peak memory beside the baseline's
            rm = mem / bmem if bmem > 0 else float("inf")
            verdict = (f"CPU ≤ {goal['cpu']:g}×: " + ("met" if rc <= goal["cpu"] else "missed")
                       + f"; memory ≤ {goal['memory']:g}× ({rm:.2f}×): " + ("met" if rm <= goal["memory"] else "missed"))
        elif isinstance(goal, tuple):   # an absolute goal: (its text, the wall time in ms)
            verdict = f"{goal[0]}: " + ("met" if wall < goal[1] else "missed")
        else:
            verdict = "" if goal is None else (f"≤ {goal:g}×: " + ("met" if rw <= goal else "missed"))
        lines.append(f"| {fig} | {ms(wall)} | {ms(cpu)} | {bname} | {ms(bwall)} | {ms(bcpu)} | {rw:.1f}× | "
                     f"{rc:.1f}× | {verdict} | {mem:.0f} MiB | {bmem:.0f} MiB |")
    table = header + "\n".join(lines) + "\n"

    def verdict(value, goal):
        return "met" if value <= goal else "missed"

    resp_rows = [
        (f"Select a room in the tree, to the repainted editor, charts and peak line ({resp['rooms']:.0f} rooms "
         "in turn): p50", resp["selection_p50"], resp["selection_cpu_p50"], ""),
        ("Select a room: p95", resp["selection_p95"], resp["selection_cpu_p95"],
         "≤ 16 ms: " + verdict(resp["selection_p95"], 16)),
        (f"Window width typed and the box left, to the repainted results ({resp['edits']:.0f} edits): p95",
         resp["edit_p95"], resp["edit_cpu_p95"], "≤ 16 ms: " + verdict(resp["edit_p95"], 16)),
        (f"Change of city of the 999-room project, with the progress window (median of {resp['cities']:.0f})",
         resp["city_median"], resp["city_cpu_median"], "≤ 1 s: " + verdict(resp["city_median"], 1000)),
    ]
    resp_table = ("| Answer of the main window | Wall ms | CPU ms | Goal (wall) |\n|---|---:|---:|---|\n"
                  + "\n".join(f"| {name} | {ms(v)} | {ms(c)} | {goal} |" for name, v, c, goal in resp_rows) + "\n"
                  + f"\nLongest single answer: selection {ms(resp['selection_max'])} ms, edit "
                    f"{ms(resp['edit_max'])} ms, change of city {ms(resp['city_max'])} ms; the process "
                    f"{resp_cpu:.1f} s of CPU, peak memory {resp_mem:.0f} MiB.\n")
    m = machine()
    notes = (f"Machine: {m['nproc']} CPUs, {m['cpu']}, {m['ram']} RAM; {m['os']}.\n"
             f"Load average before / after: {load_before} / {load_after}.\n"
             f"Qt platform: {platform_name}. Times are medians: start-up of {args.runs} runs of each program "
             f"taken in turn (wall time from the launch of the process to the end of its first paint, with the "
             f"project open; the process's CPU time until then), the rest of {args.repetitions} repetitions (Google Benchmark). Peak memory "
             f"is the maximum resident set of a process that does only that work (after opening the project, "
             f"where the work needs it). On a busy machine wall times wait for the CPU; CPU times do not. "
             f"The answers of the main window are the wall times of single actions in one process showing the "
             f"window at 1280×720: from the action (the tree's current node set, the focus leaving the box, the "
             f"OK button of the city dialog) until the events it queued have run and a pass paints nothing "
             f"more.\n")
    print(table)
    print(resp_table)
    print(notes)
    if args.results:
        stamp = datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
        with open(args.results, "w", encoding="utf-8") as f:
            f.write("# Benchmark results\n\n"
                    "One run of `scripts/bench` (" + stamp + "). Each figure stands beside a baseline measured "
                    "in the same run.\n\n" + table + "\n" + resp_table + "\n" + notes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
