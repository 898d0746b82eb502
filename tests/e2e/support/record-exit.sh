#!/usr/bin/env bash
# Stands between WebKitWebDriver and the app so the tests can see its exit status.
"$KORVANE_EXECUTABLE" "$@"
status=$?
echo "$status" > "$KORVANE_EXIT_FILE"
exit "$status"
