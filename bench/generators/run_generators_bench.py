#!/usr/bin/env python3
"""Generator benchmark: the time normals and tangentvectors add to a PSK import.

Writes the PSK benchmark's synthetic model (default 1,000,000 points, 4
weights each, 128 bones, 2 faces per point, 8 materials) with
om_make_bench_psk (bench/psk), then runs omedia on scripts that
import it alone, import + normals, and import + normals + tangentvectors, in
the plain and the compressed forms. Each script runs several times; the
fastest wall time and the smallest CPU time (user + system) of each are
kept, and each generator's added time is the difference to the script
without it; on a shared machine the CPU figure is the steadier one. Peak memory is the child's maximum
resident set size.

Usage: run_generators_bench.py <build dir> [points] [repeats]
"""
import os
import subprocess
import sys
import tempfile
import time


def run_omedia(omedia, script, cwd):
    start = time.perf_counter()
    proc = subprocess.Popen([omedia, script], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.stdout.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("omedia failed on %s:\n%s" % (script, output.decode(errors="replace")))
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    points = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    omedia = os.path.join(build, "bin", "omedia")
    maker = os.path.join(build, "bin", "om_make_bench_psk")

    with tempfile.TemporaryDirectory(prefix="om-generators-bench-") as work:
        subprocess.run([maker, os.path.join(work, "model.psk"), str(points)], check=True)
        head = 'project "out.omdl"\nimportpsk "model.psk" name : "model"\n'
        variants = {
            "import": "",
            "plain +normals": 'normals name : "model"\n',
            "plain +normals +tangentvectors": 'normals name : "model"\ntangentvectors name : "model"\n',
            "compressed +normals": 'normals name : "model" compression\n',
            "compressed +normals +tangentvectors":
                'normals name : "model" compression\ntangentvectors name : "model" compression : high\n',
        }
        results = {}
        for label, lines in variants.items():
            script = os.path.join(work, label.replace(" ", "_").replace("+", "") + ".oms")
            with open(script, "w") as f:
                f.write(head + lines + "finish\n")
            runs = [run_omedia(omedia, script, work) for _ in range(repeats)]
            results[label] = (min(r[0] for r in runs), min(r[1] for r in runs), max(r[2] for r in runs))

    print("points: %d, runs per script: %d (fastest kept)" % (points, repeats))
    for label, (seconds, cpu, peak) in results.items():
        print("  %-38s wall %7.3f s  cpu %7.3f s  peak %7.1f MB" % (label, seconds, cpu, peak))
    for form in ("plain", "compressed"):
        base = results["import"]
        withNormals = results[form + " +normals"]
        withBoth = results[form + " +normals +tangentvectors"]
        print("  %-10s normals adds %.3f s wall (%.3f s cpu), tangentvectors adds %.3f s wall (%.3f s cpu)"
              % (form, withNormals[0] - base[0], withNormals[1] - base[1],
                 withBoth[0] - withNormals[0], withBoth[1] - withNormals[1]))


if __name__ == "__main__":
    main()
