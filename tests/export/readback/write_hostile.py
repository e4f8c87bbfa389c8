"""Exports label sets that the formats' own syntax could take apart (Nexus punctuation, quotes,
comments, letter case, GenePop's comma, names made equal by the cut to 20 characters) as Nexus,
GenePop and Structure files, one velk-batch run per file. Each file is either written or refused
with an "Error" box; which of them must be refused is part of the table. The readers
(read_hostile.py, read_hostile.R) then check that what was written reads back as the same names
and rows.

Usage: python3 write_hostile.py VELK_BATCH OUT_DIR
"""
import os
import shutil
import subprocess
import sys

BATCH, OUT = sys.argv[1], sys.argv[2]
LONG = "abcdefghijklmnopqrst"  # 20 characters: the cut keeps them, drops what follows
ROWS = ["10?", "011", "1?0", "001", "110", "0?1"]

# name, individual names, the exports refused (n Nexus, g GenePop, s Structure)
SETS = [
    ("plain", ["A", "b2", "c.3"], ""),
    ("punctuation", ["a;b", "(x)", "[c]", "u_v", "m-n", "k=l:o"], ""),
    ("quotes", ["it's", "x\"y", "''", "`q`", "<t>", "/\\"], ""),
    ("numbers", ["2", "1", "3"], ""),
    ("case", ["Abc", "aBC", "z"], "n"),
    ("same", ["dup", "x", "dup"], "n"),
    ("comma", ["a,b", "c", "d"], "g"),
    ("cut", [LONG + "1", "x", LONG + "2"], "ngs"),
]

EXPORTS = [  # key, file, script lines after "load"
    ("n", "nex", "answer Yes Yes\nrun File > Export > Nexus\n"),
    ("g", "gen", "answer No\nrun File > Export > GenePop\n"),
    ("s", "str", "fields Edit1=2\nanswer No\nrun File > Export > Structure\n"),
]

shutil.rmtree(OUT, ignore_errors=True)
os.makedirs(OUT)
os.chdir(OUT)
failures = []
for name, labels, refused in SETS:
    rows = ROWS[: len(labels)]
    # The data file: individuals in columns, one line per locus.
    with open(name + ".txt", "w", newline="") as f:
        f.write("{hostile names: " + name + "}\r\n" + " ".join(labels) + "\r\n")
        for locus in range(3):
            f.write(" ".join(r[locus] for r in rows) + "\r\n")
        f.write("*\r\n")
    # What a reader must find: the names as stored (cut to 20 characters) and the rows.
    with open(name + ".expected", "w") as f:
        for label, row in zip(labels, rows):
            f.write(label[:20] + "\t" + row + "\n")
    for key, ext, lines in EXPORTS:
        target = name + "." + ext
        with open(target + ".velk", "w") as f:
            f.write("load " + name + ".txt\nchoose " + target + "\n" + lines)
        run = subprocess.run([BATCH, "--seed", "1", target + ".velk"], capture_output=True,
                             text=True)
        written = os.path.exists(target)
        if key in refused:
            if run.returncode != 1 or written or "[Error]" not in run.stderr:
                failures.append(target + ": not refused (status %d) %s" % (run.returncode,
                                                                           run.stderr))
        elif run.returncode != 0 or not written:
            failures.append(target + ": not written (status %d) %s" % (run.returncode,
                                                                      run.stderr))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
