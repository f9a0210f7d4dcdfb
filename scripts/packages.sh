# shellcheck shell=bash disable=SC2034
# Debian packages that urna's commands need, and a function that installs the missing ones.
# Sourced by scripts/kiosk and scripts/test.

# What building and running the kiosk needs. fonts-liberation2 gives the sans-serif face that
# stands in for "MS Sans Serif", and the Cyrillic face that urna-operator embeds in its protocols;
# fonts-dejavu-core the face of message boxes. The kiosk gives fontconfig (libfontconfig-dev) a
# configuration of just these. libpq-dev is the client library of the shared election on a
# PostgreSQL server. libicu-dev folds the letter case of voter names (Qt's own library runs on
# the same ICU). libxcb1-dev lets the kiosk give its windows the X screen's colormap.
URNA_BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev libjpeg-dev libsodium-dev libpq-dev
    libfontconfig-dev libicu-dev libxcb1-dev fonts-liberation2 fonts-dejavu-core)
# Only for a desktop that has Wayland and no X server (no XWayland).
URNA_WAYLAND_PACKAGES=(qt6-wayland)
# What the test run needs on top of the build: the report tests read PDFs with poppler's tools;
# xvfb, openbox and x11-utils run the placement tests under a real window manager, and those tests
# read the screen's pixels with libX11 (libx11-dev) and take screenshots with xwd (x11-apps);
# postgresql gives the server that the shared-election tests start a throwaway cluster of, and
# openssl the certificates that the README's steps make for it; the package test packs the Debian
# package (debhelper, dpkg-dev) and judges it as lintian, the desktop (desktop-file-utils), the
# software centre (appstream) and man (man-db) do; the accessibility test reads the kiosk's AT-SPI
# tree (at-spi2-core, python3-pyatspi) on a private session bus (dbus-daemon's dbus-run-session);
# the kiosk session's test presses keys and clicks with xdotool, and the session sets the keyboard
# with setxkbmap (x11-xkb-utils).
URNA_TEST_PACKAGES=(libgtest-dev libgmock-dev poppler-utils xvfb openbox x11-utils x11-apps
    libx11-dev postgresql openssl debhelper dpkg-dev lintian desktop-file-utils appstream man-db
    at-spi2-core python3-pyatspi dbus-daemon xdotool x11-xkb-utils)

# urna_missing_packages PACKAGE...: prints, one a line, the packages that are not installed.
urna_missing_packages() {
    local pkg status
    for pkg in "$@"; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
        [[ "$status" == installed ]] || printf '%s\n' "$pkg"
    done
}

# urna_ensure_packages PACKAGE...: installs those of the packages that are missing. Does nothing
# (and asks for no privileges) when all are there; otherwise runs `apt-get update` once and then
# one `apt-get install`, as root directly or through sudo.
urna_ensure_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "error: dpkg-query not found; urna's commands expect a Debian system" >&2
        return 1
    fi
    local missing
    mapfile -t missing < <(urna_missing_packages "$@")
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    echo "Installing missing Debian packages: ${missing[*]}"
    local -a as_root=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "error: these packages are missing and installing them needs root: ${missing[*]}" >&2
            echo "       run this command as root, install sudo, or install them yourself:" >&2
            echo "       apt-get install ${missing[*]}" >&2
            return 1
        fi
        as_root=(sudo)
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update || {
        echo "error: apt-get update failed" >&2
        return 1
    }
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}" || {
        echo "error: could not install: ${missing[*]}" >&2
        return 1
    }
    mapfile -t missing < <(urna_missing_packages "$@")
    if ((${#missing[@]} != 0)); then
        echo "error: still missing after apt-get install: ${missing[*]}" >&2
        return 1
    fi
}
