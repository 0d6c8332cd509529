#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
#   deps.sh          what building and the tests need
#   deps.sh --run    that, and what a writer needs to use the installed program
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginewidgets6
    qt6-webchannel-dev qt6-tools-dev qt6-l10n-tools qt6-qpa-plugins libgl-dev libgl1-mesa-dri
    xvfb xauth xdotool x11-utils imagemagick
    libcurl4-openssl-dev libzip-dev zipcmp zipmerge ziptool libssl-dev
    # The cloud backup keeps its password in the desktop's keyring; its tests run a session bus
    # with a secret service that never answers.
    qtkeychain-qt6-dev dbus-daemon python3-dbus
    fontconfig fonts-noto-cjk fonts-arphic-uming qt6-translations-l10n
    # The web engine's resources in Chinese (its own pages, such as a page that cannot load).
    libqt6webengine6-data
    # Each page's web view is a Qt Quick window: the engine's QML view and what its QML needs.
    qt6-declarative-dev qml6-module-qtwebengine qml6-module-qtquick qml6-module-qtqml
    qml6-module-qtqml-models qml6-module-qtqml-workerscript
    python3 libbenchmark-dev libxcb1-dev
    # The EPUB export's tests check every book they make with it.
    epubcheck
    clang libclang-rt-14-dev
    # The WebDAV backup's tests serve with Apache's mod_dav and ask with the curl and openssl
    # command lines; its benchmark measures against rclone.
    apache2 apache2-utils curl openssl rclone
)
# The Qt 6 front end of the input method framework, so that Chinese can be typed in every box,
# and the desktop's opener, which starts the browser for web addresses (the uninstaller's help).
run_packages=(fcitx5-frontend-qt6 xdg-utils)
if [[ "${1:-}" == "--run" ]]; then
    packages+=("${run_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "These packages are missing and there is no sudo to install them: ${missing[*]}" >&2
        exit 1
    fi
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
