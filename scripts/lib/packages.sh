# Debian packages the project needs to build, test and run; sourced by the scripts.
ORVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libmariadb-dev mariadb-server mariadb-client
  galera-4 rsync iproute2
  libsqlite3-dev libpcre2-dev libssl-dev libcurl4-openssl-dev
  libzip-dev zlib1g-dev libpugixml-dev libreoffice-calc-nogui
  python3 xvfb xauth fonts-dejavu-core openbox x11-utils
  dpkg-dev file desktop-file-utils appstream
  clang libclang-rt-14-dev
  poppler-utils
)

# Installs whatever of ORVANE_PACKAGES is missing; one apt-get update first, and only then.
ensure_packages() {
  local missing=()
  for p in "${ORVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
