"""What the fixture scripts of tests/imagefiles share: running the
independent tools that make and decode the files, quietly."""
import os
import subprocess


def run(*args, out=None, warnings_ok=False):
    """Runs a tool; its standard output goes to the file out, if given.
    With warnings_ok, exit status 2 (djpeg's "finished with warnings") is
    accepted too."""
    with open(out, "wb") if out else open(os.devnull, "wb") as f:
        r = subprocess.run(list(args), stdout=f, stderr=subprocess.DEVNULL)
    if r.returncode != 0 and not (warnings_ok and r.returncode == 2):
        raise subprocess.CalledProcessError(r.returncode, args)
