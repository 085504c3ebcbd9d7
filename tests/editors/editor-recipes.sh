#!/usr/bin/env bash
# The manual's steps for the editors' compiles, run as each editor runs them, on a sealed
# and on a leaking map: TrenchBroom's profiles from the file the package installs (each
# task's variables filled in, its parameters split as TrenchBroom splits them, a failing
# "stop on error" task ending the run), and NetRadiant-custom's build menu from the manual's
# XML (the variables filled in, the commands written one a line into a shell script, as
# NetRadiant does, with and without its log redirection). The compilers are stand-ins that
# write down that they ran. What is checked is what the runs leave: which steps ran, the
# point file, and the map.
# Usage: editor-recipes.sh VOIDPIN_MARK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mark=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
manual=$root/docs/manual.md
profiles=$root/packaging/trenchbroom/CompilationProfiles.cfg

work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Stand-in compilers: each appends its name to ran.log in the folder of the file it is given
# last (TrenchBroom's are relative to the map's folder, NetRadiant's the whole path).
mkdir -p "$work/tools"
for tool in qbsp vis light q3map2.x86_64; do
    printf '#!/bin/sh\nfor a; do last=$a; done\necho %s >>"$(dirname "$last")/ran.log"\n' \
        "$tool" >"$work/tools/$tool"
    chmod +x "$work/tools/$tool"
done
# voidpin-mark as the package installs it on the PATH, for NetRadiant's commands.
mkdir -p "$work/bin"
ln -s "$mark" "$work/bin/voidpin-mark"

# A fresh folder holding the fixture as e1m1.map.
fresh() { # fresh NAME FIXTURE -> prints the folder
    mkdir -p "$work/$1"
    cp "$here/$2" "$work/$1/e1m1.map"
    echo "$work/$1"
}
ran() { [ -f "$1/ran.log" ] && paste -sd ' ' "$1/ran.log" || true; }
# A point file a line of three numbers at a time, at least two lines.
is_point_file() {
    [ -f "$1" ] && [ "$(wc -l <"$1")" -ge 2 ] &&
        ! grep -qvE '^-?[0-9.]+ -?[0-9.]+ -?[0-9.]+\r?$' "$1"
}

# --- TrenchBroom ----------------------------------------------------------------------------
run_trenchbroom() { # run_trenchbroom PROFILE_INDEX MAP_FOLDER -> prints the tasks' exit codes
    python3 - "$profiles" "$1" "$2" "$mark" "$work/tools" <<'EOF'
import json, re, shutil, subprocess, sys

profiles_file, index, folder, mark, tools = sys.argv[1:]
profile = json.load(open(profiles_file))["profiles"][int(index)]
variables = {"MAP_DIR_PATH": folder, "MAP_BASE_NAME": "e1m1", "MAP_FULL_NAME": "e1m1.map",
             "qbsp": tools + "/qbsp", "vis": tools + "/vis", "light": tools + "/light"}

def interpolate(text):
    return re.sub(r"\$\{(\w+)\}", lambda m: variables[m.group(1)], text)

def split_arguments(text):
    # TrenchBroom's own splitting of a tool's parameters: blanks part them outside double
    # quotes, the quotes go, a backslash keeps the next character from counting.
    result, quoted, escaped, start = [], False, False, 0
    for i, c in enumerate(text):
        if c == "\\" and not escaped:
            escaped = True
            continue
        if c == '"' and not escaped:
            if quoted and i > start:
                result.append(text[start:i])
            start = i + 1
            quoted = not quoted
        elif c == " " and not quoted:
            if i > start:
                result.append(text[start:i])
            start = i + 1
        escaped = False
    if len(text) > start and not quoted:
        result.append(text[start:])
    return result

variables["WORK_DIR_PATH"] = interpolate(profile["workdir"])
codes = []
for task in profile["tasks"]:
    if not task.get("enabled", True):
        continue
    if task["type"] == "export":
        # The map as the editor holds it, written where the task says.
        shutil.copyfile(folder + "/e1m1.map", interpolate(task["target"]))
        codes.append("export")
    elif task["type"] == "tool":
        program = interpolate(task["tool"])
        if program == "/usr/bin/voidpin-mark":
            program = mark
        code = subprocess.run([program] + split_arguments(interpolate(task["parameters"])),
                              cwd=variables["WORK_DIR_PATH"], stdout=subprocess.DEVNULL).returncode
        codes.append(str(code))
        if code != 0 and task.get("treatNonZeroResultCodeAsError", False):
            break
    else:
        sys.exit("a task TrenchBroom runs that this test does not: " + task["type"])
print(" ".join(codes))
EOF
}

folder=$(fresh tb-sealed sealed.map)
codes=$(run_trenchbroom 0 "$folder")
[ "$codes" = "export 0 0 0 0" ] && [ "$(ran "$folder")" = "qbsp vis light" ] &&
    [ ! -e "$folder/e1m1.pts" ] ||
    fail "TrenchBroom, sealed map: tasks gave '$codes', compilers ran '$(ran "$folder")'"
folder=$(fresh tb-leaking leaking.map)
codes=$(run_trenchbroom 0 "$folder")
[ "$codes" = "export 3" ] && [ -z "$(ran "$folder")" ] ||
    fail "TrenchBroom, leaking map: tasks gave '$codes', compilers ran '$(ran "$folder")'"
is_point_file "$folder/e1m1.pts" || fail "TrenchBroom, leaking map: no point file e1m1.pts"

# The marking profile: a marker in the leaking map, the sealed map left byte for byte.
folder=$(fresh tb-mark-leaking leaking.map)
codes=$(run_trenchbroom 1 "$folder")
[ "$codes" = 0 ] && grep -q '"classname" "LEAK_MARK"' "$folder/e1m1.map" ||
    fail "TrenchBroom marking, leaking map: '$codes', no marker in the map"
folder=$(fresh tb-mark-sealed sealed.map)
codes=$(run_trenchbroom 1 "$folder")
[ "$codes" = 0 ] && cmp -s "$folder/e1m1.map" "$here/sealed.map" ||
    fail "TrenchBroom marking, sealed map: '$codes', or the map changed"

# The manual shows the packaged profile's Voidpin tasks as they are in the file.
while read -r parameters; do
    grep -qF -- "$parameters" "$manual" ||
        fail "the manual does not show TrenchBroom's parameters: $parameters"
done < <(python3 -c '
import json, sys
for profile in json.load(open(sys.argv[1]))["profiles"]:
    for task in profile["tasks"]:
        if task.get("tool") == "/usr/bin/voidpin-mark":
            print(task["parameters"])' "$profiles")

# --- NetRadiant-custom ----------------------------------------------------------------------
# The manual's build menu: its one ```xml block.
sed -n '/^```xml$/,/^```$/p' "$manual" | sed '1d;$d' >"$work/build_menu.xml"
[ -s "$work/build_menu.xml" ] || fail "no build menu (an xml block) in the manual"
run_netradiant() { # run_netradiant BUILD_NAME MAP_FOLDER LOG|- -> prints the script's exit code
    python3 - "$work/build_menu.xml" "$1" "$2/e1m1.map" "$work/tools/" "$3" <<'EOF' >"$2/qe3bsp.sh"
import re, sys
import xml.etree.ElementTree as tree

menu, name, map_file, radiant, log = sys.argv[1:]
variables = {"MapFile": map_file, "RadiantPath": radiant, "ExecutableType": "x86_64",
             "EnginePath": "/nonexistent/", "ExtraResourcePaths": "", "MonitorAddress": ""}
build = [b for b in tree.parse(menu).getroot().iter("build") if b.get("name") == name]
if len(build) != 1:
    sys.exit("no build named " + name)
print("#!/bin/sh \n")
for i, command in enumerate(build[0].iter("command")):
    line = re.sub(r"\[(\w+)\]", lambda m: variables[m.group(1)], command.text)
    if log != "-":  # NetRadiant's "dump the build's output" setting
        line += (" > " if i == 0 else " >> ") + '"' + log + '"'
    print(line)
EOF
    local status=0
    (cd "$work" && env PATH="$work/bin:$PATH" sh "$2/qe3bsp.sh" >/dev/null 2>&1) || status=$?
    echo "$status"
}

check_build=$(sed -n 's/.*<build name="\([^"]*check[^"]*\)">.*/\1/p' "$work/build_menu.xml" | head -n1)
mark_build=$(sed -n 's/.*<build name="\([^"]*mark[^"]*\)">.*/\1/p' "$work/build_menu.xml" | head -n1)
for log in - "$work/junk.txt"; do
    folder=$(fresh "nr-sealed-${log##*/}" sealed.map)
    status=$(run_netradiant "$check_build" "$folder" "$log")
    [ "$status" = 0 ] && [ "$(ran "$folder")" = "q3map2.x86_64 q3map2.x86_64 q3map2.x86_64" ] &&
        [ ! -e "$folder/e1m1.lin" ] ||
        fail "NetRadiant ($log), sealed map: exit $status, compilers ran '$(ran "$folder")'"
    folder=$(fresh "nr-leaking-${log##*/}" leaking.map)
    status=$(run_netradiant "$check_build" "$folder" "$log")
    [ "$status" = 3 ] && [ -z "$(ran "$folder")" ] ||
        fail "NetRadiant ($log), leaking map: exit $status, compilers ran '$(ran "$folder")'"
    is_point_file "$folder/e1m1.lin" || fail "NetRadiant ($log), leaking map: no e1m1.lin"
done
[ -s "$work/junk.txt" ] || fail "NetRadiant: the check wrote nothing to the build's log"
folder=$(fresh nr-mark-leaking leaking.map)
status=$(run_netradiant "$mark_build" "$folder" -)
[ "$status" = 0 ] && grep -q '"classname" "LEAK_MARK"' "$folder/e1m1.map" ||
    fail "NetRadiant marking, leaking map: exit $status, no marker in the map"

if [ "$failures" -ne 0 ]; then
    echo "editor recipes: $failures failed" >&2
    exit 1
fi
echo "editor recipes: TrenchBroom's profiles and NetRadiant-custom's build menu work as written"
