#!/usr/bin/env python3
"""The layer check on a small two-layer tree: the clean tree passes, and each planted fault fails
with a line that names it.

    test_check_layers.py CHECK_LAYERS CLEAN_TREE
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile


def plant_upward_include(root):
    with open(root / "KVTEnginePlugin/low/Low.cpp", "a") as f:
        f.write('#include "High.h"\n')


def plant_unlisted_folder(root):
    (root / "KVTEnginePlugin/extra").mkdir()
    (root / "KVTEnginePlugin/extra/Extra.h").write_text("#pragma once\n")


def plant_name_in_two_layers(root):
    (root / "KVTEnginePlugin/high/Low.h").write_text("#pragma once\n")


def plant_unlisted_order(root):
    (root / "README.md").write_text("# No layer order here\n")


# (name, fault planted in a copy of the clean tree, exit code, text the report must hold)
CASES = [
    ("clean tree", None, 0, "keep the layer order low < high"),
    ("upward include", plant_upward_include, 1, "KVTEnginePlugin/low/Low.cpp:5: includes High.h of layer high"),
    ("folder not in the order", plant_unlisted_folder, 1, "KVTEnginePlugin/extra: a folder the layer order"),
    ("header name in two layers", plant_name_in_two_layers, 1, "the name Low.h is also a header of layer"),
    ("README without the order", plant_unlisted_order, 1, "no line 'Engine layers, lowest first:"),
]


def main():
    script, clean = sys.argv[1], pathlib.Path(sys.argv[2])
    failures = 0
    for name, plant, want_code, want_text in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp) / "tree"
            shutil.copytree(clean, root)
            if plant:
                plant(root)
            run = subprocess.run([sys.executable, script, str(root)], capture_output=True, text=True)
            out = run.stdout + run.stderr
            if run.returncode != want_code or want_text not in out:
                failures += 1
                print(f"FAIL {name}: exit {run.returncode} (want {want_code}), output:\n{out}")
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
