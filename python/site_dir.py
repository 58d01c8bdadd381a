"""Prints the folder under PREFIX (the first argument) where this Python
looks for packages: a site or dist-packages folder of sys.path, or the
user's site folder, that lies under PREFIX/lib; else
PREFIX/lib/pythonX.Y/site-packages, which PYTHONPATH must then name."""
import os
import site
import sys

prefix = os.path.abspath(sys.argv[1])
version = "python%d.%d" % sys.version_info[:2]
for folder in sys.path + [site.getusersitepackages()]:
    if not folder or os.path.basename(folder) not in ("site-packages", "dist-packages"):
        continue
    relative = os.path.relpath(os.path.abspath(folder), prefix)
    if relative.split(os.sep)[0] == "lib":
        print(folder)
        break
else:
    folder = os.path.join(prefix, "lib", version, "site-packages")
    print(folder)
    sys.stderr.write("quenlix: %s is not where %s looks for packages: add it to PYTHONPATH\n" % (folder, sys.executable))
