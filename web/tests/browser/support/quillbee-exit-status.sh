#!/bin/sh
# Starts the program as WebKitWebDriver asks and records its process id and, once it ends, its exit
# status, so that a test can see what closing the window did.
"$QUILLBEE_BINARY" "$@" &
child=$!
echo "$child" > "$QUILLBEE_EXIT_FILE.pid"
wait "$child"
status=$?
echo "$status" > "$QUILLBEE_EXIT_FILE"
exit "$status"
