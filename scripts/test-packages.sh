#!/usr/bin/env bash
# Builds the packages (scripts/package.sh) and checks them as a user's system would: the
# desktop entry, the AppStream metainfo, the manual pages and the bash completion with the
# tools that read them, the README and the manual with the links between them, the .deb with
# lintian and by installing it with apt-get and running the programs from /usr/bin (removed
# again afterwards, whatever happens), and the Windows zip by its listing and by running
# voidpin-mark.exe from it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/package.sh

echo "== package checks"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}

# The files the links of an installed document point to that are not beside it (web
# addresses and the document's own headings aside); prints nothing when there are none.
missing_links() { # missing_links FOLDER DOCUMENT
    local target
    while read -r target; do
        [ -e "$1/${target%%#*}" ] || printf ' %s' "$target"
    done < <(grep -o '](\([^)]*\))' "$1/$2" | sed 's/^](//; s/)$//' | tr -d '\r' |
        grep -v -e '^[a-z]*:' -e '^#' || true)
}
# An installed document is its source with the links changed, line for line.
same_document() { # same_document SOURCE INSTALLED
    [ "$(wc -l <"$1")" = "$(wc -l <"$2")" ] &&
        [ "$(head -n1 "$1")" = "$(head -n1 "$2" | tr -d '\r')" ]
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-packages.XXXXXX")
installed=false
wine_prefix=""
cleanup() {
    if $installed; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq voidpin >/dev/null 2>&1 || true
    fi
    if [ -n "$wine_prefix" ]; then
        WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true
        rm -rf "$wine_prefix"
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# What the build says its version is; every package and program must say the same.
version=$(build-package/bin/voidpin-mark --version)
version=${version#voidpin-mark (Voidpin) }
deb=dist/voidpin_${version}_amd64.deb
zip=dist/voidpin-${version}-win64.zip
for package in "$deb" "$zip"; do
    if [ -f "$package" ]; then pass "$package built"; else fail "$package missing from dist/"; fi
done
[ -f "$deb" ] && [ -f "$zip" ] || exit 1

# --- The .deb's contents -----------------------------------------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] && pass "package version $version" ||
    fail "package version $(dpkg-deb -f "$deb" Version), the build says $version"
# Qt's libraries are what dpkg-shlibdeps found the window linked against; the font is named
# by hand.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* && $depends == *libc6* && $depends == *fonts-wine* ]] &&
    pass "Depends: $depends" ||
    fail "Depends lacks the libraries the programs link: $depends"

app_id=io.github.voidpin.voidpin
expected_files=(
    usr/bin/voidpin usr/bin/voidpin-mark
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml
    usr/share/mime/packages/voidpin.xml usr/share/icons/hicolor/scalable/apps/voidpin.svg
    usr/share/man/man1/voidpin.1.gz usr/share/man/man1/voidpin-mark.1.gz
    usr/share/bash-completion/completions/voidpin-mark
    usr/share/voidpin/trenchbroom/Quake/CompilationProfiles.cfg
    usr/share/doc/voidpin/README.md usr/share/doc/voidpin/manual.md
    usr/share/doc/voidpin/window.png usr/share/doc/voidpin/LICENSE
    usr/share/doc/voidpin/picture-e1m1-seal.png usr/share/doc/voidpin/picture-e1m2-roof.png
    usr/share/doc/voidpin/picture-icyhell-floor.png
    usr/share/doc/voidpin/copyright usr/share/doc/voidpin/changelog.gz
)
before=$failures
for file in "${expected_files[@]}"; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/voidpin.png
    if [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" != "${size}x${size}" ]; then
        fail "no ${size}x${size} icon at /${png#"$root"/}"
    fi
done
[ "$failures" = "$before" ] && pass "files in place"
# The icon is one picture: at 32 pixels the Linux icon is the Windows one, pixel for pixel.
differing=$(compare -metric AE "$root/usr/share/icons/hicolor/32x32/apps/voidpin.png" \
    ui/win32/voidpin.ico null: 2>&1 || true)
[ "$differing" = 0 ] && pass "icon matches ui/win32/voidpin.ico" ||
    fail "the 32 px icon differs from ui/win32/voidpin.ico in $differing pixels"

# The README's links reach the manual and the window's picture beside it, and the manual's
# the README.
doc=$root/usr/share/doc/voidpin
if same_document docs/manual.md "$doc/manual.md" && grep -q '](manual.md)' "$doc/README.md"; then
    pass "the README points to the manual, /usr/share/doc/voidpin/manual.md"
else
    fail "the installed README does not point to the manual beside it"
fi
for document in README.md manual.md; do
    missing=$(missing_links "$doc" "$document")
    [ -z "$missing" ] && pass "the links of $document lead to files beside it" ||
        fail "the installed $document links to what is not beside it:$missing"
done

# --- What reads the data files ------------------------------------------------------------
# Clean means silent: desktop-file-validate exits 0 even with hints.
report=$(desktop-file-validate "$root/usr/share/applications/$app_id.desktop" 2>&1) &&
    [ -z "$report" ] && pass "desktop-file-validate" || fail "desktop-file-validate: $report"
report=$(appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" 2>&1) &&
    ! grep -q '^[EWI]:' <<<"$report" && pass "appstreamcli validate" ||
    fail "appstreamcli validate: $report"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" &&
    pass "metainfo release $version" || fail "the metainfo's release is not $version"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) &&
        [ -z "$report" ] && zgrep -q "Voidpin $version" "$page" &&
        pass "man --warnings -l ${page##*/}" || fail "man ${page##*/}: $report"
done
if report=$(lintian --fail-on error,warning "$deb" 2>&1); then
    pass "lintian"
else
    fail "lintian: $(grep -v '^running with root privileges' <<<"$report")"
fi

# The completion in a shell as bash-completion loads it, fed a command line as typed: the
# options, the words --format and --at take (also after "="), and per operand the files that
# fit.
completion_of() {
    (cd "$scratch/files" && bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        # Split as readline does: at blanks, and "=" as a word of its own.
        COMP_LINE=$2 COMP_POINT=${#2}
        read -ra COMP_WORDS <<<"${2//=/ = }"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _voidpin_mark voidpin-mark "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' \
        completion "$root/usr/share/bash-completion/completions/voidpin-mark" "$1")
}
mkdir -p "$scratch/files"
touch "$scratch/files/"{e1m1.lin,e1m1.pts,e1m1.map,notes.txt}
completion_cases=(
    "voidpin-mark --fo|--format"
    "voidpin-mark --format |brushdef quake2 standard valve"
    "voidpin-mark --at=h|hole holes"
    "voidpin-mark --check |e1m1.map"
    "voidpin-mark --check --trace |e1m1.pts"
    "voidpin-mark --game quake|quake quake2 quake3"
    "voidpin-mark --game quake3 |e1m1.lin e1m1.map e1m1.pts"
    "voidpin-mark --size 20,20,20 --replace |e1m1.lin e1m1.map e1m1.pts"
    "voidpin-mark e1m1.lin |e1m1.map"
    "voidpin-mark --print |e1m1.lin e1m1.pts"
    "voidpin-mark --print e1m1.lin |"
)
before=$failures
for entry in "${completion_cases[@]}"; do
    line=${entry%|*} expected=${entry##*|}
    got=$(completion_of "$line")
    [ "$got" = "$expected" ] || fail "completion of '$line': '$got', expected '$expected'"
done
[ "$failures" = "$before" ] && pass "bash completion"

# --- Installed with apt, as a user would --------------------------------------------------
leak=$(python3 bench/bench_data.py leak-bench)/cases/leak01/hl/leak01.lin
[ -f "$leak" ] || fail "no leak file at $leak"
# A package left by a run that was stopped half way is replaced, and removed with the rest.
if dpkg-query -W -f='${Status}' voidpin 2>/dev/null | grep -q 'install ok installed'; then
    echo "note: voidpin was installed before this check; it is replaced and then removed"
fi
{
    installed=true
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >"$scratch/apt.log" 2>&1 ||
        fail "apt-get install ./$deb: $(cat "$scratch/apt.log")"
    [ "$(/usr/bin/voidpin-mark --version)" = "voidpin-mark (Voidpin) $version" ] &&
        pass "/usr/bin/voidpin-mark --version" || fail "/usr/bin/voidpin-mark --version"
    # No display needed to ask the window's version.
    [ "$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/voidpin --version)" = \
        "voidpin (Voidpin) $version" ] && pass "/usr/bin/voidpin --version" ||
        fail "/usr/bin/voidpin --version"
    # The installed program marks as the one built here does.
    if /usr/bin/voidpin-mark --print "$leak" >"$scratch/installed.txt" &&
        build-package/bin/voidpin-mark --print "$leak" >"$scratch/built.txt" &&
        grep -q '"classname" "LEAK_MARK"' "$scratch/installed.txt" &&
        cmp -s "$scratch/installed.txt" "$scratch/built.txt"; then
        pass "/usr/bin/voidpin-mark --print $leak"
    else
        fail "/usr/bin/voidpin-mark --print $leak"
    fi
    # The system took in the file types, the menu entry's types and the manual pages.
    grep -q ':text/x-quake-map:\*\.map$' /usr/share/mime/globs2 &&
        grep -q ':text/x-quake-leak-trace:\*\.lin$' /usr/share/mime/globs2 &&
        pass "file types registered" || fail "the file types are not in the MIME database"
    grep -q "^text/x-quake-map=.*$app_id.desktop" /usr/share/applications/mimeinfo.cache &&
        pass "desktop entry opens maps" || fail "mimeinfo.cache does not offer $app_id.desktop"
    [ "$(man -w voidpin-mark)" = /usr/share/man/man1/voidpin-mark.1.gz ] &&
        pass "man voidpin-mark" || fail "man -w voidpin-mark: $(man -w voidpin-mark 2>&1)"
    dpkg -L voidpin | grep -qx /usr/share/doc/voidpin/manual.md &&
        pass "dpkg -L voidpin lists the manual" || fail "dpkg -L voidpin lacks the manual"

    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq voidpin >"$scratch/apt.log" 2>&1 ||
        fail "apt-get remove voidpin: $(cat "$scratch/apt.log")"
    installed=false
    left=$(compgen -G '/usr/bin/voidpin*' || true)
    [ -z "$left" ] && pass "removed" || fail "left after apt-get remove: $left"
}

# --- The Windows zip ---------------------------------------------------------------------
top=voidpin-$version-win64
listing=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort | paste -sd ' ')
expected="$top/LICENSE.txt $top/README.txt $top/manual.txt $top/picture-e1m1-seal.png"
expected+=" $top/picture-e1m2-roof.png"
expected+=" $top/picture-icyhell-floor.png $top/voidpin-mark.exe $top/voidpin.exe $top/window.png"
[ "$listing" = "$expected" ] && pass "zip holds $expected" || fail "zip holds: $listing"
unzip -q "$zip" -d "$scratch/zip"
for document in README.txt manual.txt; do
    # Every line ends in CR LF, as Notepad shows text.
    text=$scratch/zip/$top/$document
    [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] && pass "$document has CR LF" ||
        fail "$document lacks CR LF line breaks"
    missing=$(missing_links "$scratch/zip/$top" "$document")
    [ -z "$missing" ] && pass "the links of $document lead to files beside it" ||
        fail "the zip's $document links to what is not beside it:$missing"
done
same_document docs/manual.md "$scratch/zip/$top/manual.txt" &&
    grep -q '](manual.txt)' "$scratch/zip/$top/README.txt" &&
    pass "README.txt points to the manual, manual.txt" ||
    fail "the zip's README.txt does not point to the manual beside it"
# The window's version resource names the same version (as UTF-16 text).
strings -el "$scratch/zip/$top/voidpin.exe" | grep -qx "$version" &&
    pass "voidpin.exe version resource" || fail "voidpin.exe's version resource is not $version"

wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-wine.XXXXXX")
export WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
# No display here: Wine says so while it sets the prefix up, which is expected.
wineboot -i >/dev/null 2>&1 || fail "wineboot"
wineserver -w
for program in voidpin-mark voidpin; do
    got=$(cd "$scratch/zip/$top" && wine "./$program.exe" --version 2>/dev/null | tr -d '\r')
    [ "$got" = "$program (Voidpin) $version" ] && pass "$program.exe --version under Wine" ||
        fail "$program.exe --version under Wine: '$got'"
done

if [ "$failures" -ne 0 ]; then
    echo "package checks: $failures failed" >&2
    exit 1
fi
echo "package checks: all passed"
