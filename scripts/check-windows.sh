#!/bin/sh
# Compiles the Windows-only sources with the MinGW cross compiler, so that code we cannot run
# here at least builds. Exits 77 (skipped) when the cross compiler or the Qt headers are missing.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
qt=${QT_INCLUDE_DIR:-/usr/include/x86_64-linux-gnu/qt6}

if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "skipped: $cxx is not installed (Debian package g++-mingw-w64-x86-64)"
    exit 77
fi
if [ ! -d "$qt/QtCore" ]; then
    echo "skipped: no Qt headers in $qt"
    exit 77
fi

# The same strictness as the native build; Qt's own headers are not ours to warn about.
for source in src/login/workstation_windows.cpp src/login/workstation.cpp src/login/update_launcher_windows.cpp; do
    "$cxx" -fsyntax-only -std=c++20 -Wall -Wextra -Wold-style-cast -Werror \
        -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_USE_QSTRINGBUILDER \
        -DQT_DISABLE_DEPRECATED_BEFORE=0x060400 \
        -isystem "$qt" -isystem "$qt/QtCore" -I "$root/src" "$root/$source"
    echo "ok: $source"
done
