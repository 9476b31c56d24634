#!/bin/bash
# Command-line options end to end: each row gives the words after "orven -t",
# the expected exit status and a text the output must contain ("" for none,
# "-" for no output at all).
set -u
orven=$(realpath "$1")
usage="orven [-t] [-f FONT] [-g FONT] [-s KBYTES] [-x]"
rows=(
  "|0|(1048576 Bytes free.)"
  "-s 10|0|(65536 Bytes free.)"
  "-s10|0|(65536 Bytes free.)"
  "-s 2048|0|(2097152 Bytes free.)"
  "-s2048|0|(2097152 Bytes free.)"
  "-s -5|0|(65536 Bytes free.)"
  "-s abc|0|(65536 Bytes free.)"
  "-s|0|(1048576 Bytes free.)"
  "-s 99999999999999999999|1|-"
  "-s 3000000|1|-"
  "-16 Red|1|$usage"
  "-3 Red|0|(1048576 Bytes free.)"
  "-q|1|$usage"
  "-|1|$usage"
  "=600y400|1|$usage"
  "=600x400-0-0|0|Bytes free."
  "-geom 600x400+10+10|0|Bytes free."
  "-geom|0|Bytes free."
  "-b -x -d :99 -f 6x13 -gfixed|0|Bytes free."
  "myfile -b|0|load \"myfile\"; load \"-b\";"
)
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for row in "${rows[@]}"; do
  IFS='|' read -r words status text <<< "$row"
  read -r -a args <<< "$words"
  actual=$(cd "$work" && printf 'quit\n' | "$orven" -t "${args[@]}" 2>&1)
  actual_status=$?
  ok=1
  [ "$actual_status" = "$status" ] || ok=0
  if [ "$text" = "-" ]; then
    [ -z "$actual" ] || ok=0
  elif [ -n "$text" ]; then
    grep -qF -- "$text" <<< "$actual" || ok=0
  fi
  if [ $ok = 0 ]; then
    echo "FAILED: orven -t $words -> status $actual_status, expected $status and '$text'; output:"
    echo "$actual"
    failed=1
  fi
done
exit $failed
