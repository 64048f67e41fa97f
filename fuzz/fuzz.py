#!/usr/bin/env python3
"""Runs the kit's fuzz targets, all at once, one process (one core) each.

    fuzz.py BUILD_DIR [SECONDS] [TARGET...]

Each target starts from its seed corpus in fuzz/corpus/<target> and from what earlier runs found
(BUILD_DIR/fuzz/found/<target>), runs for SECONDS (60 unless given), and adds what it finds to
the latter; the seeds in the tree stay as they are. The table gives the inputs each ran, how
many a second, and what they covered: libFuzzer's edges (cov) and features (ft). A fault keeps
its input in BUILD_DIR/fuzz/faults/<target>/ and ends the command with status 1; the summary is
also written to BUILD_DIR/fuzz/summary.json, for the benchmarks.
"""
import glob
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Inputs up to this long; the dialog's text, the console's stream and a picture file may be long.
MAX_LEN = {"console": 8192, "dialog": 16384, "image": 16384}
# An input that runs longer than this counts as a fault (a hang).
TIMEOUT_SECONDS = 20


def run(build, seconds, targets):
    found_root = os.path.join(build, "fuzz", "found")
    faults_root = os.path.join(build, "fuzz", "faults")
    procs = {}
    for target in targets:
        binary = os.path.join(build, "fuzz", "fuzz_" + target)
        found = os.path.join(found_root, target)
        faults = os.path.join(faults_root, target)
        os.makedirs(found, exist_ok=True)
        os.makedirs(faults, exist_ok=True)
        log = open(os.path.join(build, "fuzz", target + ".log"), "w+")
        args = [binary, f"-max_total_time={seconds}", f"-timeout={TIMEOUT_SECONDS}", "-print_final_stats=1",
                f"-max_len={MAX_LEN.get(target, 4096)}", f"-artifact_prefix={faults}/", found,
                os.path.join(HERE, "corpus", target)]
        procs[target] = (subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT), log)

    rows = []
    for target, (proc, log) in procs.items():
        status = proc.wait()
        log.seek(0)
        text = log.read()
        log.close()
        stats = dict(re.findall(r"^stat::(\w+):\s+(\d+)", text, re.M))
        statuses = re.findall(r"^#\d+\s+\w+\s+cov: (\d+) ft: (\d+) corp: (\d+)", text, re.M)
        cov, ft, corp = statuses[-1] if statuses else ("0", "0", "0")
        kept = re.findall(r"Test unit written to (\S+)", text)
        rows.append({
            "target": target,
            "inputs": int(stats.get("number_of_executed_units", 0)),
            "per_second": int(stats.get("average_exec_per_sec", 0)),
            "cov": int(cov), "ft": int(ft), "corpus": int(corp),
            "fault": status != 0,
            "kept": kept,
            "log": log.name,
        })

    print(f"{'target':<8} {'inputs':>10} {'inputs/s':>9} {'cov':>6} {'ft':>7} {'corpus':>7}  result")
    for r in rows:
        result = "fault, input kept in " + ", ".join(r["kept"]) if r["fault"] and r["kept"] else \
            f"fault (see {r['log']})" if r["fault"] else "clean"
        print(f"{r['target']:<8} {r['inputs']:>10} {r['per_second']:>9} {r['cov']:>6} {r['ft']:>7} {r['corpus']:>7}"
              f"  {result}")
    with open(os.path.join(build, "fuzz", "summary.json"), "w") as f:
        json.dump({"seconds": seconds, "targets": rows}, f, indent=1)
    return 1 if any(r["fault"] for r in rows) else 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    # The targets are those the build made (fuzz/CMakeLists.txt names them).
    built = sorted(os.path.basename(p)[len("fuzz_"):] for p in glob.glob(os.path.join(build, "fuzz", "fuzz_*"))
                   if os.access(p, os.X_OK))
    if not built:
        sys.exit(f"fuzz: no fuzz targets in {build}/fuzz (./project.sh fuzz builds them)")
    targets = sys.argv[3:] or built
    unknown = [t for t in targets if t not in built]
    if unknown:
        sys.exit(f"fuzz: no such target: {' '.join(unknown)} (the targets: {' '.join(built)})")
    sys.exit(run(build, seconds, targets))


if __name__ == "__main__":
    main()
