#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Orlet need. Idempotent, and
# quick when everything is already there.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config nlohmann-json3-dev
    # the application: Qt 6 with Qt Quick, and the X11 pieces Qt does not wrap
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qml6-module-qtquick
    qml6-module-qtquick-window qml6-module-qtqml-workerscript libx11-dev libxi-dev libxext-dev libxfixes-dev
    # the tray icon is an SVG: Qt's SVG image and icon plugins
    libqt6svg6
    # a virtual display for `make run` on a headless machine
    xvfb x11-utils
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # real peers of the end-to-end tests: the shell hook runs in zsh inside tmux; the notch on
    # real X servers (Xorg's dummy driver for several monitors), a compositor, a moving pointer
    zsh tmux xserver-xorg-core xserver-xorg-video-dummy xcompmgr x11-xserver-utils xdotool
    imagemagick libxtst-dev strace
    # Unicode's own grapheme test data, and clang with libFuzzer for the fuzz targets
    unicode-data clang libclang-rt-14-dev
    # media: a private session bus, a real MPRIS player (mpv with its MPRIS plugin) and playerctl
    # to cross-check it
    dbus dbus-x11 mpv mpv-mpris playerctl
    # system monitor: UPower mocked on private buses, the system's own tools to compare against
    python3-dbusmock procps stress-ng
    # the test MPRIS player; HUD: libpulse and a PulseAudio daemon with a null sink for tests
    python3-dbus python3-gi libpulse-dev pulseaudio pulseaudio-utils
    # GTK 3 for Python: the GTK programs that drag files to and from the shelf in its tests
    gir1.2-gtk-3.0
    # weather: location through Qt Positioning's GeoClue 2 backend
    qt6-positioning-dev libqt6positioning6-plugins
    # calendars through libical; xclip as the other program of the clipboard tests
    libical-dev xclip
    # the end-of-timer sound: the freedesktop theme's "complete", played with paplay
    sound-theme-freedesktop
    # keep-awake labels are checked in a fixed time zone
    tzdata
    # the wallpaper accent: GNOME's background setting read through GSettings, and its schemas
    libglib2.0-dev gsettings-desktop-schemas
    # the symbol font: its static faces are made from the variable font with fontTools
    python3-fonttools python3-brotli
    # accessibility: an AT-SPI bus with its registry, and pyatspi to read the open notch as a
    # screen reader does
    at-spi2-core python3-pyatspi
    # the Debian package: CPack's DEB generator with dpkg-shlibdeps, and the checks run on it
    # and on what it installs
    dpkg-dev file fakeroot lintian desktop-file-utils appstream xdg-utils
    # native Wayland panels: libwayland and its scanner; Qt's wayland platform for the windows;
    # headless sway and grim for the Wayland desktop tests
    libwayland-dev libwayland-bin qt6-wayland sway grim
    # GNOME's Wayland compositor headless, with Xwayland, for the notch's X11 window under it
    mutter xwayland
    # headless KWin for the same tests on Plasma, and the fake-input protocol its test pointer
    # speaks
    kwin-wayland plasma-wayland-protocols
)
# The symbol font comes from the npm registry; any npm will do, Debian's when there is none.
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
