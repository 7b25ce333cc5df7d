#!/usr/bin/env bash
# make-setup.sh BUILD PREFIX: the Windows setup program BUILD/orvane-accounting-<version>-setup.exe
# from the programs built in BUILD (a build for Windows) and the libraries in PREFIX.
# ORVANE_SETUP_VERSIONS may name a file of lines "<file name> <version>": the versions these very
# files are published under (signed with orvane-publish). They go into the program folder as
# "Installed versions.txt", and the updater then never fetches or puts in place an older one.
#
# The program folder is laid out by `cmake --install` as on Linux, then given every DLL the
# programs and their plugins import that is not Windows' own: each import table is read with
# objdump and followed into the DLLs it names, so the list never has to be kept by hand. What
# is installed is what lies in that folder; the uninstaller deletes exactly those files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1") prefix=$(realpath "$2")
triplet=x86_64-w64-mingw32
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-setup.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }
stage=$build/setup/program
rm -rf "$build/setup"; mkdir -p "$stage"

cmake --install "$build" --prefix "$build/setup/install" >/dev/null
cp -a "$build/setup/install/bin/." "$stage/"
rm -rf "$build/setup/install"

# Where an imported DLL may come from; one found in none of them is Windows' own.
gcc_runtime=$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")
search=("$prefix/bin" "$gcc_runtime" "/usr/$triplet/lib")
find_dll() {
  local d f
  for d in "${search[@]}"; do
    # import tables name DLLs in any letter case
    f=$(find "$d" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    if [ -n "$f" ]; then echo "$f"; return 0; fi
  done
  return 1
}
declare -A taken
take_imports() {
  local name found
  for name in $($triplet-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    [ -z "${taken[${name,,}]:-}" ] || continue
    taken[${name,,}]=1
    found=$(find_dll "$name") || continue
    cp "$found" "$stage/"
    take_imports "$found"
  done
}

# The Windows platform plugin opens the windows; the Vista style draws them as Windows' own; the
# print support plugin lists the printers the reports print on.
mkdir -p "$stage/platforms" "$stage/styles" "$stage/printsupport"
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$prefix/plugins/printsupport/windowsprintersupport.dll" "$stage/printsupport/"
while IFS= read -r -d '' binary; do
  take_imports "$binary"
done < <(find "$stage" \( -name '*.exe' -o -name '*.dll' \) -print0)
# The build keeps debugging information; the installed copies need none.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec $triplet-strip --strip-unneeded {} +

if [ -n "${ORVANE_SETUP_VERSIONS:-}" ]; then
  while read -r name version rest; do
    [ -n "$name" ] || continue
    if [[ ! -f "$stage/$name" || ! $version =~ ^[1-9][0-9]{0,17}$ || -n "$rest" ]]; then
      echo "make-setup.sh: $ORVANE_SETUP_VERSIONS: not a program file and its version: $name $version $rest" >&2
      exit 1
    fi
    printf '%s %s\r\n' "$name" "$version"
  done < "$ORVANE_SETUP_VERSIONS" > "$stage/Installed versions.txt"
fi

# What the setup program installs and its uninstaller deletes, file by file.
windows_path() { local p=${1#.}; echo "\$INSTDIR${p//\//\\}"; }
folders() { (cd "$stage" && find . -type d | sort "$@"); }
{
  folders | while IFS= read -r d; do
    echo "SetOutPath \"$(windows_path "$d")\""
    find "$stage/$d" -maxdepth 1 -type f | sort | sed 's/^/File "/; s/$/"/'
  done
  echo "SetOutPath \"\$INSTDIR\""
} > "$build/setup/install-files.nsh"
{
  (cd "$stage" && find . -type f | sort) | while IFS= read -r f; do
    echo "Delete \"$(windows_path "$f")\""
  done
  folders -r | grep -vx '\.' | while IFS= read -r d; do echo "RMDir \"$(windows_path "$d")\""; done
} > "$build/setup/uninstall-files.nsh"

output=$build/orvane-accounting-$version-setup.exe
makensis -V2 -NOCD -DVERSION="$version" -DSETUP_DIR="$build/setup" -DOUTFILE="$output" \
  "$here/orvane-accounting.nsi"
echo "setup program: $output ($(du -h "$output" | cut -f1), $(find "$stage" -type f | wc -l) files)"
