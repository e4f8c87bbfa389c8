"""Reads the Nexus files of write_hostile.py back with DendroPy: the taxa, in order, and each
one's row must be those exported. Usage: python3 read_hostile.py DIR (exit 77: no DendroPy)"""
import glob
import os
import sys

try:
    import dendropy
except ImportError:
    print("SKIPPED: DendroPy is not installed - scripts/install-deps installs python3-dendropy")
    sys.exit(77)

failures = []
files = sorted(glob.glob(os.path.join(sys.argv[1], "*.nex")))
for path in files:
    with open(path[: -len(".nex")] + ".expected") as f:
        expected = [line.rstrip("\n").split("\t") for line in f]
    try:
        ds = dendropy.DataSet.get(path=path, schema="nexus")
        taxa = ds.taxon_namespaces[0]
        labels = [t.label for t in taxa]
        m = ds.char_matrices[0]
        rows = [str(m[t]) for t in taxa]
    except Exception as e:  # a file the reader refuses is a failure too
        failures.append("%s: %s" % (path, e))
        continue
    if labels != [e[0] for e in expected] or rows != [e[1] for e in expected]:
        failures.append("%s: read %r %r, expected %r" % (path, labels, rows, expected))
for f in failures:
    print("FAILED:", f)
if len(files) < 5:
    failures.append("too few Nexus files")
    print("FAILED: only %d Nexus files" % len(files))
if failures:
    sys.exit(1)
print("DendroPy read %d Nexus files with hostile names as written" % len(files))
