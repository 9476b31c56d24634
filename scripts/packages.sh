# scripts/packages.sh — sourced by the set-up scripts: installs the Debian
# packages named in $@ that are missing (as root), or says how to install them.
ensure_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null || return 1
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    return 1
  fi
}

build_packages=(g++ cmake make libx11-dev)
test_packages=(libgtest-dev python3 octave python3-mpmath ghostscript librsvg2-bin python3-pil xvfb xdotool x11-utils xfonts-base imagemagick)
# The fuzz target: clang and its runtime libraries (libFuzzer, the sanitizers).
fuzz_packages=(clang libclang-rt-dev)
