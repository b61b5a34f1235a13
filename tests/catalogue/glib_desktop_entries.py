#!/usr/bin/python3
# What GLib's own reader makes of desktop entries, for comparison with ours: for each file named
# on the command line, one line of hex-encoded UTF-8 fields separated by blanks:
#   file name icon path word...      (GLib loaded it as an application)
#   file -                           (GLib refused it)
# The locale is the process's (LC_ALL and friends, as GLib reads them).
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

DROPPED = set("fFuUidDnNvm")


def expand(word, name, icon, file):
    if word == "%i":
        return ["--icon", icon] if icon else []
    out, i = "", 0
    while i < len(word):
        c = word[i]
        if c != "%":
            out += c
        else:
            i += 1
            code = word[i] if i < len(word) else ""
            if code == "%":
                out += "%"
            elif code == "c":
                out += name
            elif code == "k":
                out += file
            elif code not in DROPPED:
                raise ValueError("unknown field code")
        i += 1
    return [out] if out or not word else []


def hexed(s):
    return s.encode("utf-8").hex() or "="


for file in sys.argv[1:]:
    try:
        info = Gio.DesktopAppInfo.new_from_filename(file)
    except TypeError:  # the binding's way of saying NULL
        info = None
    command = info.get_commandline() if info else None
    if not command:
        print(hexed(file), "-")
        continue
    name = info.get_name() or ""
    icon = info.get_locale_string("Icon") or ""
    path = info.get_string("Path") or ""
    ok, argv = GLib.shell_parse_argv(command)
    words = []
    for word in argv:
        words += expand(word, name, icon, file)
    print(" ".join(hexed(s) for s in [file, name, icon, path] + words))
