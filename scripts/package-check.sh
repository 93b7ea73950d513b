#!/usr/bin/env bash
# Builds the two Debian packages (morvatek, morvatek-server), installs them with dpkg -i, checks that
# the installed server starts from its installed configuration and answers a hello on a free port,
# and removes both packages again. Needs root (or sudo) for dpkg. BUILD_DIR as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

scripts/build.sh
rm -f "$build_dir"/morvatek*.deb
(cd "$build_dir" && cpack -G DEB)
client_deb=$(ls "$build_dir"/morvatek_*.deb)
server_deb=$(ls "$build_dir"/morvatek-server_*.deb)
[[ $(dpkg-deb --field "$server_deb" Depends) == *libqt6sql6-sqlite* ]]
[[ $(dpkg-deb --info "$server_deb") == *conffiles* ]]

work=$(mktemp -d)
server=""
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    $sudo dpkg -r morvatek morvatek-server >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# dpkg -i does not fetch dependencies; apt-get install -f would, where they are missing.
$sudo dpkg -i "$client_deb" "$server_deb" || $sudo apt-get install -f -y
test -x /usr/bin/morvatek
test -x /usr/bin/morvatek-server
test -f /usr/share/applications/morvatek.desktop
test -f /usr/share/icons/hicolor/scalable/apps/morvatek.svg
test -f /lib/systemd/system/morvatek-server.service
test -f /etc/morvatek/morvatek-server.conf
if ldd /usr/bin/morvatek-server | grep -qE 'libQt6Gui|libX11|libGL'; then
    echo "package-check: the installed server links QtGui, X11 or GL" >&2
    exit 1
fi

# The installed configuration, with a scratch database and a free port on loopback.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/morvatek-server --config /etc/morvatek/morvatek-server.conf --db "$work/check.sqlite" \
    --port "$port" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do
    grep -q "listening on" "$work/server.log" && break
    kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
    sleep 0.1
done

# A hello frame (4-byte big-endian length, then CBOR): {"hello": {"protocol": "morvatek-rpc",
# "version": 1, "path": "datasnap/"}}; the server answers with its own hello.
python3 - "$port" <<'PY'
import socket, struct, sys

def text(s):
    b = s.encode()
    return bytes([0x60 + len(b)]) + b

hello = (b"\xa1" + text("hello") + b"\xa3" + text("protocol") + text("morvatek-rpc")
         + text("version") + b"\x01" + text("path") + text("datasnap/"))
with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10) as s:
    s.sendall(struct.pack(">I", len(hello)) + hello)
    data = b""
    while len(data) < 4 or len(data) < 4 + struct.unpack(">I", data[:4])[0]:
        chunk = s.recv(65536)
        if not chunk:
            sys.exit("package-check: the server closed the connection without a hello")
        data += chunk
reply = data[4:]
if text("hello") not in reply or text("morvatek-server") not in reply:
    sys.exit("package-check: unexpected answer %r" % reply[:80])
print("package-check: the installed server answered a hello")
PY

kill "$server"
wait "$server" 2>/dev/null || true
server=""
$sudo dpkg -r morvatek morvatek-server
test ! -e /usr/bin/morvatek-server
echo "package-check: both packages built, installed, answered and removed"
