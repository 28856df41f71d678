#!/usr/bin/env bash
# Builds the Debian packages from a build folder with CPack and checks them: what each
# holds and depends on, lintian (no errors), the AppStream metadata (appstreamcli), and an
# install into a throwaway root (dpkg --root) from which the command line runs and the
# window program starts, and whose removal leaves no file behind.
#   debian_packages_test.sh BUILD_DIR CPACK SOURCE_DIR WITH_GUI(ON|OFF)
# Exit 77 (a skip) with a message for each check whose tool is not installed, after the
# others have run.
set -euo pipefail
build=$1 cpack=$2 source=$3 with_gui=$4

fail() { echo "FAIL: $*"; exit 1; }
skipped=()
have() { command -v "$1" >/dev/null || { echo "skipped: $1 is not installed: $2"; skipped+=("$1"); return 1; }; }
for tool in dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- Build ------------------------------------------------------------------------------
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$source/packaging/debian/changelog")
cli_deb=$(echo "$work"/out/quillmoor-tessaly-cli_"$version"_*.deb)
gui_deb=$(echo "$work"/out/quillmoor-tessaly_"$version"_*.deb)
[ -f "$cli_deb" ] || fail "no command-line package $version among: $(ls "$work/out")"
debs=("$cli_deb")
if [ "$with_gui" = ON ]; then
  [ -f "$gui_deb" ] || fail "no window program package $version among: $(ls "$work/out")"
  debs+=("$gui_deb")
fi

# --- What each package holds and depends on ---------------------------------------------
contents() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | sort; }
holds() {  # DEB PATH...
  local name listing
  name=$(basename "$1")
  listing=$(contents "$1")
  shift
  for path in "$@"; do
    grep -qxF "$path" <<<"$listing" || fail "$name lacks $path"
  done
}
holds "$cli_deb" /usr/bin/quillmoor-tessaly-cli /usr/share/man/man1/quillmoor-tessaly-cli.1.gz \
  /usr/share/bash-completion/completions/quillmoor-tessaly-cli \
  /usr/share/zsh/vendor-completions/_quillmoor-tessaly-cli \
  /usr/share/fish/vendor_completions.d/quillmoor-tessaly-cli.fish \
  /usr/share/doc/quillmoor-tessaly-cli/copyright /usr/share/doc/quillmoor-tessaly-cli/changelog.gz
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
echo "quillmoor-tessaly-cli depends on: $cli_depends"
grep -q 'libc6' <<<"$cli_depends" || fail "the command line's dependencies lack libc6: $cli_depends"
! grep -qi 'qt' <<<"$cli_depends" || fail "the command-line package depends on Qt: $cli_depends"
if [ "$with_gui" = ON ]; then
  holds "$gui_deb" /usr/bin/quillmoor-tessaly /usr/lib/quillmoor-tessaly/quillmoor-tessaly \
    /usr/lib/quillmoor-tessaly/EULA.txt /usr/lib/quillmoor-tessaly/Eula.txt \
    /usr/lib/quillmoor-tessaly/Changelog.txt /usr/share/applications/quillmoor-tessaly.desktop \
    /usr/share/icons/hicolor/scalable/apps/quillmoor-tessaly.svg \
    /usr/share/man/man1/quillmoor-tessaly.1.gz \
    /usr/share/doc/quillmoor-tessaly/copyright /usr/share/doc/quillmoor-tessaly/changelog.gz
  gui_depends=$(dpkg-deb -f "$gui_deb" Depends)
  echo "quillmoor-tessaly depends on: $gui_depends"
  grep -q 'libqt6widgets6' <<<"$gui_depends" || fail "the window program's dependencies lack Qt: $gui_depends"
  # Two packages may not ship the same file.
  shared=$(comm -12 <(dpkg-deb --fsys-tarfile "$cli_deb" | tar -t | grep -v '/$' | sort) \
                    <(dpkg-deb --fsys-tarfile "$gui_deb" | tar -t | grep -v '/$' | sort))
  [ -z "$shared" ] || fail "both packages ship: $shared"
fi
for deb in "${debs[@]}"; do
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is not version $version"
done

[ "$(dpkg-deb -f "$cli_deb" Multi-Arch)" = foreign ] ||
  fail "the command-line package is not Multi-Arch: foreign"
if [ "$with_gui" = ON ]; then
  grep -q 'xdg-utils' <<<"$(dpkg-deb -f "$gui_deb" Recommends)" ||
    fail "the window program's package does not recommend xdg-utils (its entry actions use xdg-open)"
fi

# --- Hardening: the programs run as root over files that others wrote --------------------
# Checked libc calls (_FORTIFY_SOURCE leaves __*_chk symbols), a protected stack, a
# position-independent executable whose relocations are read-only and bound at start.
if have readelf "the programs' hardening is not checked"; then
  mkdir -p "$work/hardening"
  for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work/hardening"; done
  programs=("$work/hardening/usr/bin/quillmoor-tessaly-cli")
  [ "$with_gui" = ON ] && programs+=("$work/hardening/usr/lib/quillmoor-tessaly/quillmoor-tessaly")
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    symbols=$(readelf --dyn-syms --wide "$program")
    grep -q '__[a-z_]*_chk@' <<<"$symbols" || fail "$name calls no checked libc function (_FORTIFY_SOURCE)"
    grep -q '__stack_chk_fail@' <<<"$symbols" || fail "$name has no stack protector"
    dynamic=$(readelf --dynamic --wide "$program")
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "$name is not linked with -z now"
    readelf --program-headers --wide "$program" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
    [ "$(readelf --file-header "$program" | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p')" = DYN ] ||
      fail "$name is not position independent"
    echo "$name: fortified ($(grep -c '_chk@' <<<"$symbols") checked calls), stack protector, PIE, RELRO, BIND_NOW"
  done
fi

# --- lintian ----------------------------------------------------------------------------
if have lintian "the packages are not linted"; then
  status=0
  lintian --fail-on error --tag-display-limit 0 --display-info "${debs[@]}" >"$work/lintian.log" 2>&1 ||
    status=$?
  cat "$work/lintian.log"
  [ "$status" -eq 0 ] || fail "lintian reports errors (exit status $status)"
  ! grep -q 'hardening-' "$work/lintian.log" || fail "lintian reports missing hardening"
  echo "lintian: no errors, no hardening tag"
fi

# --- AppStream metadata -----------------------------------------------------------------
if [ "$with_gui" = ON ] && have appstreamcli "the AppStream metadata is not validated"; then
  mkdir "$work/gui"
  dpkg-deb -x "$gui_deb" "$work/gui"
  metainfo=$(echo "$work"/gui/usr/share/metainfo/*.metainfo.xml)
  [ -f "$metainfo" ] || fail "the window program's package has no AppStream metadata"
  appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects $metainfo"
fi

# --- Install into a throwaway root, run, remove -----------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the install into a throwaway root needs root (dpkg gives the files to root)"
  skipped+=(root)
else
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status"
  # The libraries the programs need are this system's, not the throwaway root's.
  dpkg --root="$root" --force-depends --install "${debs[@]}" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg could not install the packages into a throwaway root"; }

  installed_cli=$root/usr/bin/quillmoor-tessaly-cli
  "$installed_cli" --version | grep -qF "$version" || fail "the installed command line is not version $version"
  tree=$work/tree
  mkdir -p "$tree/sub"
  printf 'wanted\n' >"$tree/sub/wanted.bin"
  printf 'other\n' >"$tree/other.bin"
  printf 'wanted\n' | sha256sum >"$work/list"
  status=0
  output=$("$installed_cli" --mask='*' --digest-list "$work/list" "$tree") || status=$?
  [ "$status" -eq 0 ] && [ "$output" = "$tree/sub/wanted.bin" ] ||
    fail "the installed command line found \"$output\" (exit status $status), not $tree/sub/wanted.bin"
  gzip -dc "$root/usr/share/man/man1/quillmoor-tessaly-cli.1.gz" | grep -q '^\.SH NAME' ||
    fail "the installed manual page does not read"

  if [ "$with_gui" = ON ]; then
    # The window program keeps running until it is closed: still alive after two seconds
    # is a start, with its licence found beside it.
    status=0
    XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen timeout 2 "$root/usr/bin/quillmoor-tessaly" || status=$?
    [ "$status" -eq 124 ] || fail "the installed window program ended by itself with status $status"
    # --version and --help answer on standard output without a display and open no window.
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/quillmoor-tessaly" --version) ||
      fail "the window program's --version ended with $?"
    [ "$answer" = "quillmoor-tessaly $version" ] || fail "the window program's --version says: $answer"
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/quillmoor-tessaly" --help) ||
      fail "the window program's --help ended with $?"
    grep -q -- '--version' <<<"$answer" || fail "the window program's --help says: $answer"
  fi

  packages=()
  for deb in "${debs[@]}"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
  dpkg --root="$root" --remove "${packages[@]}" >"$work/dpkg-remove.log" 2>&1 ||
    { cat "$work/dpkg-remove.log"; fail "dpkg could not remove the packages"; }
  left=$(cd "$root" && find . ! -type d ! -path './var/lib/dpkg/*')
  [ -z "$left" ] || fail "files left after removal: $left"
  echo "installed into a throwaway root, ran, removed without a trace"
fi

if [ "${#skipped[@]}" -gt 0 ]; then
  echo "skipped in part: ${skipped[*]}"
  exit 77
fi
echo "debian packages ok"
