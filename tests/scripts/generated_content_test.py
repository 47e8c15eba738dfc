#!/usr/bin/python3
"""Runs every content generator of tools/ (make_*.py) into a fresh folder and compares each file it
writes, byte for byte, with the one checked in under content/resources (content/scenes for what
it writes under "scenes/", app/web for the page's files under "web/"). A generator changed without
its content written again, or generated content edited by hand, fails here with every file named.
   generated_content_test.py OUT_DIR   (OUT_DIR is made afresh and removed at the end)"""
import difflib, glob, os, shutil, subprocess, sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECKED_IN = os.path.join(ROOT, "content", "resources")
SHOWN_DIFF_LINES = 12


def written_files(folder):
    for dirpath, _, names in os.walk(folder):
        for name in names:
            yield os.path.relpath(os.path.join(dirpath, name), folder)


def check(generator, out):
    """The problems with one generator's output, one line each (and a few lines of diff)."""
    name = os.path.basename(generator)
    run = subprocess.run([sys.executable, generator, "--out", out], capture_output=True, text=True)
    if run.returncode != 0:
        return [f"{name} failed with exit code {run.returncode}:\n{run.stdout}{run.stderr}"]
    files = sorted(written_files(out))
    if not files:
        return [f"{name} wrote nothing into {out}"]
    problems = []
    for rel in files:
        # A generator's scenes come out under "scenes/" and belong in content/scenes; the page's
        # files under "web/" belong in app/web.
        top, _, below = rel.partition(os.sep)
        home = {"scenes": "content/scenes", "web": "app/web"}.get(top)
        shown = (home + "/" + below if home else "content/resources/" + rel).replace(os.sep, "/")
        checked_in = os.path.join(ROOT, shown)
        if not os.path.isfile(checked_in):
            problems.append(f"{shown}: written by {name} but not checked in")
            continue
        with open(os.path.join(out, rel), "rb") as f:
            fresh = f.read()
        with open(checked_in, "rb") as f:
            old = f.read()
        if fresh == old:
            continue
        if rel.endswith(".png"):  # a picture: no lines to show
            problems.append(f"{shown}: differs from what {name} draws ({len(old)} bytes checked in, {len(fresh)} drawn)")
            continue
        diff = list(difflib.unified_diff(old.decode(errors="replace").splitlines(),
                                         fresh.decode(errors="replace").splitlines(),
                                         "checked in", "written by " + name, n=1, lineterm=""))
        more = f"\n    ... {len(diff) - SHOWN_DIFF_LINES} more diff lines" if len(diff) > SHOWN_DIFF_LINES else ""
        problems.append(f"{shown}: differs from what {name} writes\n    " +
                        "\n    ".join(diff[:SHOWN_DIFF_LINES]) + more)
    print(f"{name}: {len(files)} files compared")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    generators = sorted(glob.glob(os.path.join(ROOT, "tools", "make_*.py")))
    if not generators:
        sys.exit(f"FAIL: no generators in {ROOT}/tools")
    shutil.rmtree(out, ignore_errors=True)
    problems = []
    try:
        for generator in generators:
            # Each into a folder of its own, so a file two generators both write is compared for each.
            folder = os.path.join(out, os.path.splitext(os.path.basename(generator))[0])
            os.makedirs(folder)
            problems += check(generator, folder)
    finally:
        shutil.rmtree(out, ignore_errors=True)
    if problems:
        print("\n".join(problems))
        print(f"FAIL: the generated content is not as checked in ({len(problems)} above); run the generator "
              "(python3 tools/make_<name>.py) and commit what it writes, or undo the hand edit")
        sys.exit(1)
    print("generated content: ok")


if __name__ == "__main__":
    main()
