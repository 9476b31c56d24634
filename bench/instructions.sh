#!/bin/bash
# bench/instructions.sh — instructions per loop pass and per call of the interpreter
# workloads, counted by valgrind's callgrind: a figure that a shared, noisy machine
# does not blur. Each workload runs 10^5 passes (fib(20): 21,891 calls); the count
# of a run that only starts and quits is taken off.
#   bench/instructions.sh [ORVEN]    (default: build-release/orven, built here)
set -e
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages valgrind
orven=${1:-}
if [ -z "$orven" ]; then
  ensure_packages "${build_packages[@]}"
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-release -j "$(nproc)" --target orven >/dev/null
  orven=build-release/orven
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name, passes or calls, statements (run in batch mode, then quit)
workloads=(
"scalar loop|100000|function bench()
s=0;
for i=1 to 100000; s=s+i*2; end;
return s
endfunction
s=bench();"
"if loop|100000|function bench()
s=0;
for i=1 to 100000; if i<50000; s=s+1; else; s=s-1; endif; end;
return s
endfunction
s=bench();"
"long branches|100000|function bench()
s=0; u=0;
for i=1 to 100000
  if i<33333
    s=s+1; u=u+2;
    s=s+3; u=u+4;
  elseif i<66666
    s=s+5; u=u+6;
    s=s+7; u=u+8;
  else
    s=s+9; u=u+10;
    s=s+11; u=u+12;
  endif
end
return s+u
endfunction
s=bench();"
"vector index|100000|function bench(v)
s=0;
for i=1 to 100000; s=s+v{i}; end;
return s
endfunction
v=1:100000;
s=bench(v);"
"function calls|100000|function f(x)
return x+1
endfunction
function bench()
s=0;
for i=1 to 100000; s=f(s); end;
return s
endfunction
s=bench();"
"fib(20)|21891|function fib(n)
if n<2; return n; endif;
return fib(n-1)+fib(n-2)
endfunction
s=fib(20);"
"udf 3 arguments|100000|function g(a,b,c=1)
return a+b*c
endfunction
function bench()
s=0;
for i=1 to 100000; s=g(s,i); end;
return s
endfunction
s=bench();"
)

count_instructions() {
  printf '%s\nquit\n' "$1" >"$work/script.ov"
  valgrind --tool=callgrind --callgrind-out-file="$work/profile" "$orven" -s 20000 -t "$work/script.ov" \
    </dev/null 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

base=$(count_instructions "s=1;")
printf '%-16s %12s\n' workload "per pass/call"
for workload in "${workloads[@]}"; do
  name=${workload%%|*}
  rest=${workload#*|}
  passes=${rest%%|*}
  statements=${rest#*|}
  total=$(count_instructions "$statements")
  printf '%-16s %12d\n' "$name" $(((total - base) / passes))
done
