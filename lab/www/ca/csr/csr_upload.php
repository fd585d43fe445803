# shellcheck shell=sh
# The CA's upload form. It keeps each field of the last submission as a file in $UPLOADS, where
# "scripts/lab sign" can take the request from.
rm -f "$UPLOADS"/*
tr -d '\r' | awk -v folder="$UPLOADS" -v boundary="--${CONTENT_TYPE#*boundary=}" '
  index($0, boundary) == 1 { field = ""; in_value = 0; next }
  in_value { if (field) print >(folder "/" field); next }
  match($0, /; name="[a-z_]+"/) { field = substr($0, RSTART + 8, RLENGTH - 9) }
  $0 == "" { in_value = 1 }'

if openssl req -in "$UPLOADS/file" -verify -noout 2>/dev/null; then
  status=200 answer='Thank you: your request has been received.'
else
  status=400 answer='This is not a certificate request.'
fi
printf 'Status: %s\r\nContent-Type: text/html\r\n\r\n' "$status"
echo "<!DOCTYPE html><title>Quelmar CA</title><p>$answer</p>"
