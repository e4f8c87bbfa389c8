"""Reads VELK's Nexus and tree files back with DendroPy and checks what it read: taxa, the
band matrix cell by cell, and the tree's tips, name and branch lengths.

Usage: python3 read_back.py DIR    (exit 77: DendroPy is not installed)
"""
import os
import sys

try:
    import dendropy
except ImportError:
    print("SKIPPED: DendroPy is not installed - scripts/install-deps installs python3-dendropy")
    sys.exit(77)

DIR = sys.argv[1]
NAMES = ["p1a", "p1b", "p1c", "p2a", "p2b", "p2c"]
ROWS = ["10101", "11?01", "01101", "01011", "0?010", "1001?"]  # the cells of pops.txt
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


for name in ["data.nex", "characters.nex"]:
    ds = dendropy.DataSet.get(path=os.path.join(DIR, name), schema="nexus")
    check(len(ds.taxon_namespaces) == 1, name + ": one taxa block")
    check([t.label for t in ds.taxon_namespaces[0]] == NAMES, name + ": the taxa in order")
    check(len(ds.char_matrices) == 1, name + ": one character matrix")
    m = ds.char_matrices[0]
    check(isinstance(m, dendropy.StandardCharacterMatrix), name + ": STANDARD data")
    rows = [str(m[t]) for t in ds.taxon_namespaces[0]]
    check(rows == ROWS, name + ": the cells " + repr(rows))

trees = {}
for name in ["plain.ph", "nul.ph"]:
    tree = dendropy.Tree.get(path=os.path.join(DIR, name), schema="newick", rooting="force-rooted")
    trees[name] = tree
    check(sorted(t.label for t in tree.taxon_namespace) == NAMES, name + ": six tips")
    check(tree.seed_node.label == "StdJaccard", name + ": named StdJaccard")
    depths = {leaf.taxon.label: leaf.distance_from_root() for leaf in tree.leaf_node_iter()}
    check(all(abs(d - 0.396296297) < 2e-9 for d in depths.values()),
          name + ": ultrametric, root to tip 0.396296297 " + repr(depths))
    p1 = tree.mrca(taxon_labels=["p1a", "p1b", "p1c"])
    check(len(p1.leaf_nodes()) == 3, name + ": P1 forms a clade")
check(trees["plain.ph"].as_string(schema="newick") == trees["nul.ph"].as_string(schema="newick"),
      "the line with and without NUL give the same tree")

if failures:
    sys.exit(1)
print("DendroPy read every file as written")
