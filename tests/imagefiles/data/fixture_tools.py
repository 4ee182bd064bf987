"""What the fixture scripts of tests/imagefiles share: running the
independent tools that make and decode the files, quietly."""
import os
import subprocess


def run(*args, out=None):
    """Runs a tool; its standard output goes to the file out, if given."""
    with open(out, "wb") if out else open(os.devnull, "wb") as f:
        subprocess.run(list(args), check=True, stdout=f, stderr=subprocess.DEVNULL)
