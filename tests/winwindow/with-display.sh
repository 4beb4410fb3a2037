#!/bin/sh
# Wine draws its windows through X and cannot make one without a display: where none is set, a virtual one of
# our own serves the whole command.
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
