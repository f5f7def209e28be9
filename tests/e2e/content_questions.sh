#!/usr/bin/env bash
# The shipped starter bank: its layout passes the checker, the checker
# rejects broken variants of it, and fw_bank turns it into QUESTION.DAT and
# back into the very same bytes.
# Usage: content_questions.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
bank="$source/content/questions.txt"
check="$source/scripts/check_questions.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$check" "$bank" || fail "shipped bank does not pass the checker"

# Each broken copy must be refused: LF line ends (the importer would read one
# single line), an over-long answer, a right answer of 5, a missing line and
# an uneven spread of right answers (in the whole file, or only within two
# runs of 40 when questions 1 and 41 trade their right answers' letters) and
# the bank saved as UTF-8.
python3 - "$bank" "$work" <<'PY'
import sys
bank, work = sys.argv[1], sys.argv[2]
data = open(bank, "rb").read()
lines = data.split(b"\r\n")
def save(name, blob):
    open(f"{work}/{name}", "wb").write(blob)
save("lf_only.txt", data.replace(b"\r\n", b"\n"))
long = list(lines); long[2] = b"x" * 76
save("long_answer.txt", b"\r\n".join(long))
five = list(lines); five[6] = b"5"
save("answer_five.txt", b"\r\n".join(five))
short = list(lines); del short[4]
save("missing_line.txt", b"\r\n".join(short))
uneven = list(lines)
uneven[6] = b"1" if uneven[6] != b"1" else b"2"
save("uneven.txt", b"\r\n".join(uneven))
run = list(lines)
first, other = 6, 406
if run[first] == run[other]:
    other = next(at for at in range(406, 800, 10) if run[at] != run[first])
run[first], run[other] = run[other], run[first]
save("uneven_run.txt", b"\r\n".join(run))
save("utf8.txt", data.decode("cp437").encode("utf-8"))
PY
# Each with (a part of) the fault the checker must name.
while IFS='|' read -r broken fault; do
  if python3 "$check" "$work/$broken.txt" >"$work/$broken.out"; then
    fail "checker accepted $broken.txt"
  fi
  grep -qF -- "$fault" "$work/$broken.out" ||
    fail "checker did not say '$fault' for $broken.txt: $(cat "$work/$broken.out")"
done <<'CASES'
lf_only|lone CR or LF
long_answer|has 76 characters
answer_five|not 1 to 4
missing_line|not a whole number
uneven|right answers not spread evenly
uneven_run|questions 1-40: right answers not spread evenly
utf8|not printable ASCII or a CP437 letter
CASES

# The round trip through the bank tool.
tool="$build/fw_bank"
if [ ! -x "$tool" ]; then
  echo "fw_bank not built in $build: round trip not checked"
  exit 0
fi
"$tool" import "$bank" "$work/QUESTION.DAT" || fail "fw_bank import failed"
count=$(python3 -c "import sys; print(sum(1 for _ in range(0, len(open(sys.argv[1], 'rb').read().split(b'\r\n')) - 1, 10)))" "$bank")
size=$(stat -c %s "$work/QUESTION.DAT")
[ "$size" -eq $(( (count + 1) * 483 )) ] ||
  fail "QUESTION.DAT is $size bytes, expected $(( (count + 1) * 483 )) for $count questions"
"$tool" export "$work/QUESTION.DAT" "$work/back.txt" || fail "fw_bank export failed"
cmp "$bank" "$work/back.txt" || fail "exported bank differs from the shipped text"
echo "OK: $count questions imported and exported unchanged"
