#!/usr/bin/env bash
# Installs what the browser build needs from Debian: emscripten (with binaryen) to compile the
# game to WebAssembly, and chromium-headless-shell to run the page without a display. It also
# makes the archive's source packages reachable (deb-src entries), since the libraries the game
# links are built for the browser from Debian's own sources (scripts/build-web-libs.sh).
# Safe to run again: when everything is there it only asks dpkg and apt and returns at once.
set -euo pipefail

# cmake, ninja, dpkg-dev (dpkg-source) and tcl (the tclsh that writes SQLite's amalgamation) are
# what scripts/build-web-libs.sh needs besides the compiler.
packages=(emscripten binaryen chromium-headless-shell cmake ninja-build dpkg-dev tcl)

# The deb-src entries written here mirror the machine's own Debian entries (same addresses,
# suites, components and keys), so apt takes the sources from the archive it takes packages from.
src_list=/etc/apt/sources.list.d/quorvale-deb-src.list
src_deb822=/etc/apt/sources.list.d/quorvale-deb-src.sources

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# The release's own suites (bookworm, bookworm-updates, bookworm-security); other vendors'
# repositories have no sources to give and are left out.
# shellcheck source=/dev/null
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$codename" ]; then
  echo "setup-web: /etc/os-release names no release codename" >&2
  exit 1
fi

have_sources() {
  # shellcheck disable=SC2016 # $(RELEASE) is apt's own field name, not a shell expansion
  apt-get indextargets --format '$(RELEASE)' 'Created-By: Sources' 2>/dev/null | grep -qx "$codename"
}

# One-line entries ("deb [options] URI suite components...") become "deb-src ..." lines.
one_line_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ ! -f "$f" ] || [ "$f" = "$src_list" ]; then continue; fi
    awk -v cn="$codename" '
      $1 == "deb" {
        i = 2
        opts = ""
        if ($2 ~ /^\[/) {
          while (i <= NF && $i !~ /\]$/) { opts = opts $i " "; i++ }
          opts = opts $i " "; i++
        }
        uri = $i; suite = $(i + 1)
        if (suite != cn && index(suite, cn "-") != 1) next
        line = "deb-src " opts uri
        for (j = i + 1; j <= NF; j++) line = line " " $j
        print line
      }' "$f"
  done
}

# deb822 stanzas whose Types hold "deb" are copied with "Types: deb-src" and only this release's
# suites; every other field (Signed-By with its continuation lines too) is kept as it is.
deb822_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ ! -f "$f" ] || [ "$f" = "$src_deb822" ]; then continue; fi
    awk -v cn="$codename" '
      function flush(   k, out) {
        if (n > 0 && binary && enabled && suites != "") {
          out = "Types: deb-src\n"
          for (k = 1; k <= n; k++) {
            if (lines[k] ~ /^Types:/ || lines[k] ~ /^Enabled:/) continue
            if (lines[k] ~ /^Suites:/) { out = out "Suites:" suites "\n"; continue }
            out = out lines[k] "\n"
          }
          printf "%s\n", out
        }
        n = 0; binary = 0; enabled = 1; suites = ""
      }
      BEGIN { n = 0; binary = 0; enabled = 1; suites = "" }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        lines[++n] = $0
        if ($1 == "Types:") for (k = 2; k <= NF; k++) if ($k == "deb") binary = 1
        if ($1 == "Enabled:" && tolower($2) == "no") enabled = 0
        if ($1 == "Suites:")
          for (k = 2; k <= NF; k++)
            if ($k == cn || index($k, cn "-") == 1) suites = suites " " $k
      }
      END { flush() }' "$f"
  done
}

# Sources that are configured but not yet in apt's lists (an update that failed) need the update.
sources_update=0
if ! have_sources; then
  if [ ! -f "$src_list" ] && [ ! -f "$src_deb822" ]; then
    lines=$(one_line_entries)
    stanzas=$(deb822_entries)
    if [ -z "$lines$stanzas" ]; then
      echo "setup-web: no Debian entry for $codename in /etc/apt/sources.list*" >&2
      exit 1
    fi
    echo "setup-web: adding deb-src entries for $codename"
    if [ -n "$lines" ]; then printf '%s\n' "$lines" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null; fi
    if [ -n "$stanzas" ]; then printf '%s\n' "$stanzas" | "${sudo_cmd[@]}" tee "$src_deb822" >/dev/null; fi
  fi
  sources_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The web tests install puppeteer-core with npm; Debian's own node packages it apart from node
# (a node that brings its own npm needs nothing more).
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -eq 0 ] && [ "$sources_update" -eq 0 ]; then
  exit 0
fi

"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
