# Shared by the desktop benches (sourced): a virtual X server of its own, private home and
# runtime folders, and on exit every process in `pids` ended and the folder removed. Measures
# of a process: CPU ticks, memory, and event-loop wake-ups over `seconds`.
work=$(mktemp -d)
display=:$((200 + RANDOM % 100))
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
export DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
    XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
ticks=$(getconf CLK_TCK)
# A returning user: the welcome window of a first start would take its share of the figures.
mkdir -p "$XDG_CONFIG_HOME/orlet"
echo '{"welcome.shown": true}' >"$XDG_CONFIG_HOME/orlet/defaults.json"

# A desktop has an audio server: a private PulseAudio with one null sink. Without one the
# program looks for it again every ten seconds, which a desktop never sees.
if command -v pulseaudio >/dev/null; then
    export PULSE_SERVER=unix:$work/runtime/pulse-native PULSE_RUNTIME_PATH=$work/runtime/pulse \
        PULSE_STATE_PATH=$work/home/pulse
    pulseaudio --daemonize=no -n --load="module-null-sink sink_name=bench" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$work/runtime/pulse-native" \
        --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes >"$work/pulse.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
fi

# A private session bus with a stand-in screen saver (keep-awake holds it), and no network for
# lyrics or weather: a refused port answers at once.
session_peers() {
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
    export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
    /usr/bin/python3 -m dbusmock --template \
        "$(dirname "${BASH_SOURCE[0]}")/../tests/Awake/screensaver_template.py" >/dev/null 2>&1 &
    pids+=($!)
    export ORLET_LYRICS_URL=http://127.0.0.1:9/ ORLET_FORECAST_URL=http://127.0.0.1:9/ \
        ORLET_GEOCODING_URL=http://127.0.0.1:9/
}

# A 440 Hz tone of $1 seconds looping in mpv with its MPRIS plugin, for the media helper to find
# on the session bus; its process is $mpv.
play_tone() {
    python3 -c '
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 2 * math.pi * 440 / 22050))) for i in range(22050 * int(sys.argv[2]))))
' "$work/tone.wav" "$1"
    mpv --no-config --really-quiet --idle=no --vo=null --ao=null --loop-file=inf \
        --script=/usr/lib/mpv-mpris/mpris.so --force-media-title="Orlet Tone" "$work/tone.wav" &
    mpv=$!
    pids+=($mpv)
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# PSS shares the pages of libraries among every process that maps them, on the whole machine;
# the private pages are the process's alone.
memory() {
    awk '/^Rss:/ {r=$2} /^Pss:/ {p=$2} /^Private_(Clean|Dirty):/ {u+=$2}
        END {printf "RSS %.1f MB, PSS %.1f MB, private %.1f MB", r/1024, p/1024, u/1024}' "/proc/$1/smaps_rollup"
}
# The polls of every thread of process $1 over `seconds`, each a wake-up of an event loop.
wakeups() {
    timeout "$seconds" strace -f -p "$1" -e trace=poll,ppoll -c -o "$work/strace-$1" >/dev/null 2>&1 || true
    awk '/poll/ {sum += $4} END {print sum + 0}' "$work/strace-$1"
}
